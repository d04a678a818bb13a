#pragma once
// The record count of the attendance reports (r_gene11, r_gene12): which records of a pass
// count, and their attended persons and attentions by sex, per establishment and row code.
// Counting per establishment lets one scan serve every pass of a run whose scope is a set
// of establishments; the report adds the establishments up into the units of each pass.
//
// A record counts when it is no activity sheet (fichafam "APP", "AMS", "AAA"), carries
// neither the code 99344 nor (r_gene12: carries) the lab value "AE" in its coded-item
// string, has the condition "N", "C" or "R", passes f_Validado and, for age groups, has an
// age in a group. An attention is every record counted; an attended person one whose
// condition is "N" or "R". Sex "M" is male, any other value female.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/fixed_key_index.h"
#include "talvero/framework/record_selection.h"
#include "talvero/state/session.h"

namespace vok::talvero {

enum class RowKind { AgeGroup, CareUnit, Financer };

struct AgeGroup {
  std::string code;  // eta_cod as two digits
  std::string description;
  int64_t from = 0;  // inclusive bounds in encoded age
  int64_t to = 0;

  bool operator==(const AgeGroup&) const = default;
};

// What a variant's count reads.
struct CountRules {
  RowKind rows;
  std::string_view condition_field;  // the condition code: "establec" or "servicio"
  std::string_view code;             // care units, financers: the row code's field
  bool extramural = false;           // r_gene12: only the records with the lab value "AE"
};

// The counts of one establishment and row code.
struct Counts {
  std::array<int64_t, 4> n{};    // attended male, female; attentions male, female
  uint32_t first = UINT32_MAX;  // the first record counted, in stored order

  void add(const Counts& other);
};

// What a scan counted, by establishment (RecordSelection's numbers) and row code.
class EstablishmentCounts {
 public:
  // Row codes are numbered: the age groups by their place in the set, or the stored codes
  // (of `code_width` bytes) in the order first counted.
  EstablishmentCounts(uint32_t establishments, RowKind rows, size_t code_width);

  uint32_t establishments() const { return static_cast<uint32_t>(in_period_.size()); }
  // The records of the period (not deleted) of an establishment that the scan read,
  // counted or not.
  uint64_t in_period(uint32_t establishment) const { return in_period_[establishment]; }
  // Care units, financers: row code `number` as stored.
  std::string_view stored_code(uint32_t number) const { return codes_.key(number); }
  // The counts of an establishment by row code number; shorter than the codes (or empty)
  // where the rest has none. An entry whose `first` is UINT32_MAX counted nothing.
  const std::vector<Counts>& by_code(uint32_t establishment) const { return cells_[establishment]; }
  // Some record's age lay in no group.
  bool unplaced_age() const { return unplaced_age_; }

  // --- counting ---
  void read_in_period(uint32_t establishment) { ++in_period_[establishment]; }
  // The counts of an establishment and row code: an age group's number, or a stored code.
  Counts& at_group(uint32_t establishment, uint32_t group) { return cell(establishment, group); }
  Counts& at_code(uint32_t establishment, const char* code) { return cell(establishment, codes_.add(code)); }
  void note_unplaced_age() { unplaced_age_ = true; }
  // Adds what `other`, a scan of other records with the same numbering, counted.
  void add(const EstablishmentCounts& other);

 private:
  Counts& cell(uint32_t establishment, uint32_t number) {
    std::vector<Counts>& row = cells_[establishment];
    if (row.size() <= number) row.resize(number + 1);
    return row[number];
  }

  RowKind rows_;
  std::vector<uint64_t> in_period_;         // by establishment
  std::vector<std::vector<Counts>> cells_;  // by establishment, then row code number
  xbase::FixedKeyIndex codes_;              // care units, financers: the stored codes
  bool unplaced_age_ = false;
};

// Counts the records of ladata that the current pass takes (those of SetFilterX's period
// and scope, in `selection`) under `rules`, on several threads, and shows the pass's
// status texts in record order: the progress text every 2,000 visited records (`of` between
// the counts: " de " or ". de "), and the encoded age, right-aligned in 10, of each record
// that would count but whose age lies in no group of `groups`. With `all_scopes` it also
// counts the records of the period outside the scope (no texts for them), so that the
// result serves every scope of establishments under the same period and filters.
// REQUIRES: as RecordSelection; the pass has opened and related the catalogs; with
// `all_scopes`, selection.scope_by_establishment(). Throws dbf::TableError when the year
// table lacks a field the count reads.
EstablishmentCounts count_records(Session& session, const RecordSelection& selection, const CountRules& rules,
                                  const std::vector<AgeGroup>& groups, std::string_view of, bool all_scopes);

}  // namespace vok::talvero
