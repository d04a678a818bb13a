#pragma once
// The rows of trabajo of one pass of a general report: for each unit of its presentation
// level (level_units.h) a total row "TOTAL GENERAL ...", and a detail row per row code,
// adding up the counts of the unit's establishments in the pass's scope. Records without a
// row code get a detail row of their own, with an empty code and description, listed
// after the unit's other rows; they count once in the total like every other record.
//
// fill_ranked() lists each unit's rows by descending total instead (the order of the
// morbidity and disease reports): its total rows first, then the detail rows by their
// total, largest first, equal totals in ascending row code, rows equal in both in the
// order of their first record; the rows of records without a row code last. With
// RowTriplets::BySex each row code is three rows, "T", "M" and "F".

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "talvero/framework/level_units.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// What a report says about its row codes and counters.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The row code of row code number `number`, trailing blanks removed; empty for none.
  virtual std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const = 0;
  // Its description (UTF-8); empty for a code that its catalog lacks.
  virtual std::string description(const EstablishmentCounts& counts, uint32_t number) const = 0;
  // Puts a row's counts into trabajo's counters.
  virtual void put(WorkTable::Row& row, std::span<const int64_t> counts) const = 0;
  // Fills the text fields of the detail row of row code number `number`: by default
  // codigo with row_code() and descrip with description().
  virtual void put_texts(WorkTable::Row& row, const EstablishmentCounts& counts, uint32_t number) const;
};

// How fill_ranked() makes the rows of one row code.
enum class RowTriplets {
  None,   // one row, holding all the code's counters
  BySex,  // three rows: the counters are three blocks of equal width, T, M and F, each
          // row's block put on it; the text field after descrip holds "T", "M" or "F"
};

// Whether fill_ranked() lists each unit's total rows.
enum class RankedTotals { Listed, Omitted };

// Puts `counts` into the counters from col02 on and their sum into col01.
void put_with_total(WorkTable::Row& row, std::span<const int64_t> counts);

class UnitRows {
 public:
  // REQUIRES: establec open; `selection` and `source` outlive the rows.
  UnitRows(Session& session, int cpresenta, const RecordSelection& selection, const RowSource& source);
  UnitRows(const UnitRows&) = delete;
  UnitRows& operator=(const UnitRows&) = delete;

  // Appends the rows of `counts` to trabajo: the totals of the units that some record
  // reached first, then the details in key order. A row code of more than `code_width`
  // characters keys as its first `code_width`.
  void fill(WorkTable& trabajo, const EstablishmentCounts& counts, size_t code_width = 6) const;

  // Appends the rows of `counts` to trabajo unit by unit, each unit's total rows first
  // (unless Omitted), its detail rows by descending total (the sum of the T block's
  // counters), their texts put by put_texts(). REQUIRES: with BySex, counts.width() is a
  // multiple of 3.
  void fill_ranked(WorkTable& trabajo, const EstablishmentCounts& counts, RowTriplets triplets,
                   RankedTotals totals = RankedTotals::Listed) const;

 private:
  // A detail row: stored codes that trim alike share one, described as the first record's.
  struct Detail {
    uint32_t unit;
    uint32_t code;  // the row code number that counted the first record
    uint32_t first;
    std::vector<int64_t> counts;
  };
  struct Total {
    bool reached = false;
    std::vector<int64_t> counts;
  };
  // The counts of the scope's establishments added up per unit and per unit and row code,
  // the details keyed as fill() lists them.
  struct Gathered {
    std::map<std::string, Detail> details;
    std::vector<Total> totals;  // by unit
  };
  Gathered gather(const EstablishmentCounts& counts, size_t code_width) const;
  // Appends the rows of one row code (or of a unit's total) under keys that begin `key`;
  // `texts` fills the text fields of the first.
  template <class Texts>
  void append_rows(WorkTable& trabajo, const std::string& key, uint32_t unit, const Texts& texts,
                   std::span<const int64_t> counts, RowTriplets triplets) const;

  const RecordSelection& selection_;
  const RowSource& source_;
  const LevelUnits units_;
};

}  // namespace vok::talvero
