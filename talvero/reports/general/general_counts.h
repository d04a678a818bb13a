#pragma once
// What one scan of a general report counts, per establishment and row code: a row of
// counters for each, so that one scan serves every pass of a run whose scope is a set of
// establishments; the report adds the establishments up into the units of each pass
// (general_rows.h). Also the selection rules that the attendance reports share and the
// age groups they count by.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "register/care_record.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_pass.h"
#include "talvero/framework/record_selection.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The words of the progress text between its counts (progress_text).
inline constexpr std::string_view kProgressOf = " de ";
inline constexpr std::string_view kProgressOfDot = ". de ";

struct AgeGroup {
  std::string code;  // eta_cod as two digits
  std::string description;  // eta_desc, or eta_abrev where the report shows the short caption
  int64_t from = 0;  // inclusive bounds in encoded age
  int64_t to = 0;

  bool operator==(const AgeGroup&) const = default;
};

// Which caption of each group a report shows.
enum class AgeGroupCaption { Description, Abbreviation };

// The groups of the chosen set _vmgrupoetareo in ascending eta_cod; etareo is opened and
// closed again, and the selected area stays selected.
std::vector<AgeGroup> load_age_groups(Session& session, AgeGroupCaption caption);

inline constexpr uint32_t kNoGroup = UINT32_MAX;

// The first group, in the set's order, whose bounds hold `edad`; kNoGroup for none.
uint32_t group_of(const std::vector<AgeGroup>& groups, int64_t edad);

// What a scan counted, by establishment (RecordSelection's numbers) and row code number.
class EstablishmentCounts {
 public:
  static constexpr uint32_t kNotCounted = UINT32_MAX;

  // `width` counters per row. Row codes are numbered by the report (age groups, fixed
  // codes) when `code_width` is 0, else they are codes of `code_width` bytes numbered in
  // the order first met (number_of).
  EstablishmentCounts(uint32_t establishments, size_t width, size_t code_width);

  uint32_t establishments() const { return static_cast<uint32_t>(in_period_.size()); }
  size_t width() const { return width_; }
  // The records of the period (not deleted) of an establishment that the scan read,
  // counted or not.
  uint64_t in_period(uint32_t establishment) const { return in_period_[establishment]; }
  // Row code `number` as given to number_of().
  std::string_view stored_code(uint32_t number) const { return codes_.key(number); }
  // Row code numbers below this may have a row at the establishment.
  uint32_t codes(uint32_t establishment) const { return static_cast<uint32_t>(first_[establishment].size()); }
  // The first record (in stored order) that reached the row; kNotCounted when none did.
  uint32_t first(uint32_t establishment, uint32_t number) const { return first_[establishment][number]; }
  std::span<const int64_t> counters(uint32_t establishment, uint32_t number) const {
    return {cells_[establishment].data() + number * width_, width_};
  }
  // Some record of the scan left a status text (an age in no group).
  bool left_texts() const { return left_texts_; }

  // --- counting ---
  void read_in_period(uint32_t establishment) { ++in_period_[establishment]; }
  // The number of a stored code (code_width bytes at `code`), added when new.
  uint32_t number_of(const char* code) { return codes_.add(code); }
  // The counters of the row that record `recno` reaches, which now has a row.
  int64_t* reach(uint32_t establishment, uint32_t number, uint32_t recno);
  void note_texts() { left_texts_ = true; }
  // Adds what `other`, a scan of other records with the same numbering, counted.
  void add(const EstablishmentCounts& other);

 private:
  size_t width_;
  bool stored_codes_;
  std::vector<uint64_t> in_period_;                 // by establishment
  std::vector<std::vector<uint32_t>> first_;        // by establishment, then row code number
  std::vector<std::vector<int64_t>> cells_;         // by establishment: width_ counters per row code
  xbase::FixedKeyIndex codes_;                      // stored codes
  bool left_texts_ = false;
};

// The pass's visits in `counts`: the records of the period of the establishments in the
// selection's scope. REQUIRES: selection.scope_by_establishment().
uint64_t scope_visits(const RecordSelection& selection, const EstablishmentCounts& counts);

// True when establishment `establishment` belongs in the pass's rows: counts of a scope
// that reads the record hold only records of the scope.
bool counts_establishment(const RecordSelection& selection, uint32_t establishment);

// The selection rules of the attendance reports, before f_Validado: a record counts when
// it is no activity sheet (fichafam "APP", "AMS", "AAA"), carries neither the code 99344
// nor (extramural: carries) the lab value "AE" in its coded-item string, and its condition
// code (in `condition_field`) is "N", "C" or "R".
class AttendanceScreen {
 public:
  // Throws dbf::TableError when the year table lacks a field the rules read.
  AttendanceScreen(const dbf::Table& records, std::string_view condition_field, bool extramural);

  // The record's condition code when the rules take it, else 0.
  char takes(const dbf::Row& row) const;

 private:
  dbf::Field fichafam_, condition_;
  reg::SlotFields slots_;
  bool extramural_;
};

// True when fichafam begins with one of `prefixes` (an activity sheet).
bool activity_sheet(std::string_view fichafam, std::span<const std::string_view> prefixes);

// Every activity sheet: "APP", "AMS", "AAA".
inline constexpr std::array<std::string_view, 3> kActivitySheets = {"APP", "AMS", "AAA"};

// Counts the records of ladata that the current pass takes (those of SetFilterX's period
// and scope, in `selection`) into counts of `width` counters per row, on several threads,
// with counter.count(worker, into, record, notes) for each record (`worker` telling the
// threads apart, 0 .. xbase::worker_count() - 1): it reads the record once and
// may leave texts in `notes`, which are shown in record order after the progress texts
// (`of` between the counts). With `all_scopes` it also hands over the records of the
// period outside the scope (in_scope false: no texts for them), so that the result serves
// every scope of establishments under the same period and filters.
// REQUIRES: as RecordSelection; `counter` may be used by several threads at once.
template <class Counter>
EstablishmentCounts count_records(Session& session, const RecordSelection& selection, const Counter& counter,
                                  size_t width, size_t code_width, std::string_view of, bool all_scopes) {
  // One thread's counts, on cache lines of its own.
  struct alignas(128) ThreadCounts {
    EstablishmentCounts counts;
  };
  const dbf::Table& records = session.areas.area(kLadataArea).table();
  const EstablishmentCounts empty(selection.establishment_count(), width, code_width);
  const size_t threads = xbase::worker_count();
  std::vector<ThreadCounts> parts(threads, ThreadCounts{empty});
  run_record_pass(session.ui, records, selection, {.threads = threads, .of = of, .outside_scope = all_scopes},
                  [&](size_t worker, const PassRecord& record, VisitNotes& notes) {
                    EstablishmentCounts& into = parts[worker].counts;
                    into.read_in_period(record.establishment);
                    counter.count(worker, into, record, notes);
                  });
  EstablishmentCounts all = empty;
  for (const ThreadCounts& part : parts) all.add(part.counts);
  return all;
}

}  // namespace vok::talvero
