#pragma once
// The per-unit variant of the template frame: reports whose sheet holds one row per
// sub-unit of the scope (a Red, a Microred, an establishment, a province, a district of
// usual residence ...), one pass of rows per presentation level.
//
// A pass lists the distinct keys of its level among the records it sees (ascending, as a
// unique index lists them) and adds one row per key: "_" + the key padded to 9, three
// descriptions from the level's catalog, and the report's counters, to which the records
// of the row's key add. The whole run is one scan of ladata: it gathers every listing,
// tests FilterCad and the report's codes, and runs each counted record through the rules
// once; the record's hits go to its row at every level, since they are the same in each.
// Nothing is written to disk: the rows and their counters live in memory.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/sheet.h"
#include "platform/xbase/block_scan.h"
#include "talvero/framework/record_terms.h"
#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The presentation levels of a run at scope level `vmnivel`, in pass order: 1 gives DISA
// rows (2) with `cnivelactual` "A" and department rows (6) with "G"; a DISA gives Red,
// Microred and establishment rows (3, 4, 5), a Red 4 and 5, a Microred or an establishment
// 5; a department 7 and 8, a province or a district 8; a department of residence 10 and 11,
// a province or district of residence 11.
std::vector<int> presentation_levels(int vmnivel, std::string_view cnivelactual);

// Codes a record's unit must hold to be listed; an empty code tests nothing. The
// establishment's own codes (from establec) and the record's residence codes.
struct UnitListing {
  std::string disa, red, mic, dpto, prov, dist;  // of the establishment
  std::string res_dpto, res_prov, res_dist;      // the record's own
  // The establishment belongs to a Red (cod_red is not "00"), to a Microred (cod_mic).
  bool red_assigned = false, mic_assigned = false;
};

// Which records a pass's listing sees.
enum class ListingSees {
  FilterCad,  // those FilterCad takes (period, scope, filter set, sector)
  YearTable,  // every record of the year table within the listing
  Counted,    // the counted records within the listing
  // YearTable until an earlier pass of the run has made a row, Counted from then on.
  YearTableUntilFirstRow,
};

struct UnitPass {
  // The key: 2 DISA, 3 Red, 4 Microred, 5 establishment, 6 department, 7 province, 8 district
  // of the establishment; 10 province, 11 district of the record's usual residence.
  int level = 2;
  UnitListing listing;
  ListingSees sees = ListingSees::Counted;
  // A record counts in the row whose key equals its own once both are trimmed, and keys
  // that trim alike make one row (the first in key order gives its code and names);
  // otherwise keys are compared whole.
  bool trimmed_keys = false;
  // Establishment rows get the code "_" + DISA, Red and Microred + " / " + the
  // establishment's number without leading zeros, from their records.
  bool recode_establishments = false;
};

// The sub-unit listing of a consolidated per-unit report: the passes of presentation_levels()
// with the listing of each level at the scope, the first seeing the year table (FilterCad at
// levels 2 and 6), the later ones the counted records; establishment rows recoded at a
// DISA or a Red.
std::vector<UnitPass> consolidated_passes(const State& state);

// The scope's listing codes at scope level `vmnivel` for keys of `level` (the listing of a
// pass at that level).
UnitListing scope_listing(const State& state, int level);

// What a run counts.
struct UnitRun {
  std::vector<UnitPass> passes;
  const RulePlan* plan = nullptr;
  // Whole codes a counted record holds in one of its slots (the report's extract), compared
  // with trailing blanks aside; empty: every record FilterCad takes counts.
  std::vector<std::string> codes;
  // A term of the report's own: a record it refuses is not counted. Called on the scanning
  // threads; none: every record of the extract counts.
  std::function<bool(const dbf::Row& record)> also;
  // A test of the record's raw bytes, made before any other term: a record it refuses counts
  // in no row (as `also` would refuse it), and gives the listings only its establishment and
  // whether that establishment has a record in the filter, found once per establishment.
  // Called on the scanning threads; none: every record is tested in full.
  std::function<bool(const dbf::Row& record)> may_count;
  // The counter column (0-based) of each target of `plan`.
  std::vector<uint32_t> column_of_target;
  uint32_t columns = 0;
  // When set, in place of column_of_target: the counter column (0-based) in which a hit of
  // `target` for `record`, of the establishment `establishment`, counts; none drops it.
  // Called on the scanning threads.
  std::function<std::optional<uint32_t>(const dbf::Row& record, const dbf::Row& establishment, uint32_t target)>
      column_of_hit;
  // One caption a row in the first description: the level's name behind its indent ("_RED ",
  // "___MICRORED ", "_____" an establishment, "_PROVINCIA ", "___" a district; none for a
  // DISA or a department), the indent alone for a unit missing from its catalog.
  bool indented_captions = false;
  // One caption a row in the first description: the level's catalog name alone (empty for
  // a unit missing from its catalog).
  bool named_captions = false;
  // The terms a counted record passes besides the report's codes: FilterCad's by default;
  // ScopeTerms::AdministrativeOnly with SectorTerms::None gives FilterCadResHab's.
  ScopeTerms scope = ScopeTerms::All;
  SectorTerms sector = SectorTerms::ChosenOrAll;
  // SetFilterX's terms alone: the period and the scope, none of the main window's filters.
  bool period_and_scope_only = false;
};

// One row of the sheet. Texts are UTF-8, blank-padded as the fields hold them: `codigo`
// to 20 characters, the descriptions to 50.
struct UnitRow {
  std::string codigo;
  std::array<std::string, 3> descrip;
  std::vector<double> counters;  // by counter column
  int pass = 0;                  // the pass it was added in, from 0
  // ladata's recno + 1 of the last record (in stored order) a rule counted in the row; 0: none.
  uint32_t last_counted = 0;

  double total() const;
};

inline constexpr size_t kUnitCodeWidth = 20;
inline constexpr size_t kUnitTextWidth = 50;
inline constexpr std::string_view kUnitDashes = "----------------------";

// Runs `run` over ladata and returns the rows of every pass, pass after pass, each pass's in
// the order of its listing.
// REQUIRES: AbrirBD has opened ladata with its catalogs; the level catalogs (disa, red,
// microred, dpto, prov, dist) are in Datos\. Throws dbf::TableError when a table can't be
// read, std::logic_error when the plan sets a counter to 0 (rows add their records).
std::vector<UnitRow> count_unit_rows(Session& session, const UnitRun& run);

// count_unit_rows() within a pass of another report's over the same records: the pass hands
// each block of ladata to records() on its own scanning threads, and rows() then gives the
// rows that count_unit_rows() would give. For a report that reads ladata once for two counts.
class UnitCounting {
 public:
  // REQUIRES: as count_unit_rows(); `run` outlives the counting; records() is called from at
  // most `threads` threads at once, each with its own `worker` below `threads`.
  UnitCounting(Session& session, const UnitRun& run, size_t threads);
  UnitCounting(const UnitCounting&) = delete;
  UnitCounting& operator=(const UnitCounting&) = delete;
  ~UnitCounting();

  // The records of `block` of ladata (every block, in any order; deleted records count
  // nowhere). `refused`, when given, marks by row (1) the records that the run's may_count
  // is known to refuse, deleted ones included. What counting them throws comes out of rows().
  void records(size_t worker, const xbase::RowBlock& block, std::span<const uint8_t> refused = {});
  // The rows of every pass, as count_unit_rows() gives them over the records handed over.
  // REQUIRES: ladata open again on the same table, as count_unit_rows() requires it, with
  // the same catalogs.
  std::vector<UnitRow> rows(Session& session);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// How a pass of `level` (2 to 8) names the row of an establishment's unit, for a report that
// makes rows of its own: the code "_" + the unit's key padded to 9, the three descriptions
// from the level's catalog (as a pass names its rows), the recoded establishment code, and
// whether an establishment lies within a pass's listing. Opens the level's catalog (none
// for establishments) and closes it when it goes.
// REQUIRES: establec open, as count_unit_rows() needs it.
class UnitNames {
 public:
  UnitNames(Session& session, int level);
  UnitNames(const UnitNames&) = delete;
  UnitNames& operator=(const UnitNames&) = delete;
  ~UnitNames();

  // True when the establishment (its establec row) holds every code of `listing`.
  bool listed(const dbf::Row& establishment, const UnitListing& listing) const;
  // The row of the establishment's unit, with no counters.
  UnitRow row(const dbf::Row& establishment);
  // "_" + DISA, Red and Microred + " / " + the establishment's number without leading zeros.
  std::string recoded(const dbf::Row& establishment) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A column of the sheet: the field written there ("codigo", "descrip1" to "descrip3", or a
// counter) and its width.
struct UnitColumn {
  enum class Field : uint8_t { Codigo, Descrip, Counter, Filler } field;  // Filler: left empty
  uint32_t index = 0;  // Descrip: 0 to 2; Counter: the counter column
  double width = 0;
  bool count_format = false;  // the whole column takes the count format
};

// How write_unit_rows() places the rows.
struct UnitWriting {
  bool sorted = true;    // on the stored code in byte order; false: in the order given
  bool trimmed = false;  // texts without their leading and trailing blanks
};

// Writes `rows` into `sheet` from `first_row` down, one row each, sorted on the stored code
// text in byte order (ties in the order given) unless `writing` says otherwise: texts as
// text cells, counters as numbers; then every column's width and, where the layout asks,
// `number_format` on the whole column.
void write_unit_rows(workbook::Sheet& sheet, std::vector<UnitRow> rows, uint32_t first_row,
                     const std::vector<UnitColumn>& layout, std::string_view number_format,
                     const UnitWriting& writing = {});

}  // namespace vok::talvero
