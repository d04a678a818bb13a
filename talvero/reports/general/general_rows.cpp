#include "talvero/reports/general/general_rows.h"

#include <map>
#include <vector>

namespace vok::talvero {
namespace {

constexpr std::string_view kTotalDescription = "TOTAL GENERAL ...";
// The key suffix of the detail row of records without a row code: after every real code,
// so that it never meets its unit's total row, whose suffix is blank.
constexpr char kBlankCodeByte = '\x7f';

// A detail row: stored codes that trim alike share one, described as the first record's.
struct Detail {
  uint32_t unit;
  uint32_t code;  // the row code number that counted the first record
  uint32_t first = EstablishmentCounts::kNotCounted;
  std::vector<int64_t> counts;
};

struct Total {
  bool reached = false;
  std::vector<int64_t> counts;
};

void add_to(std::vector<int64_t>& into, std::span<const int64_t> counts) {
  for (size_t i = 0; i < counts.size(); ++i) into[i] += counts[i];
}

}  // namespace

void RowSource::put_texts(WorkTable::Row& row, const EstablishmentCounts& counts, uint32_t number) const {
  row.texts[0] = std::string(row_code(counts, number));
  row.texts[1] = description(counts, number);
}

UnitRows::UnitRows(Session& session, int cpresenta, const RecordSelection& selection, const RowSource& source)
    : selection_(selection), source_(source), units_(selection, session.areas.area("establec").table(), cpresenta) {}

void UnitRows::fill(WorkTable& trabajo, const EstablishmentCounts& counts, size_t code_width) const {
  const size_t width = counts.width();
  std::map<std::string, Detail> details;
  std::vector<Total> totals(units_.size(), Total{false, std::vector<int64_t>(width, 0)});
  std::string key;
  for (uint32_t e = 0; e < counts.establishments(); ++e) {
    if (!counts_establishment(selection_, e)) continue;
    const uint32_t unit = units_.of_establishment(e);
    for (uint32_t code = 0; code < counts.codes(e); ++code) {
      const uint32_t first = counts.first(e, code);
      if (first == EstablishmentCounts::kNotCounted) continue;
      const std::string_view text = source_.row_code(counts, code);
      key = units_.prefix(unit);
      const size_t prefix = key.size();
      if (text.empty()) {
        key.append(code_width, kBlankCodeByte);
      } else {
        key.append(text);
        key.resize(prefix + code_width, ' ');
      }
      Detail& detail =
          details.try_emplace(key, Detail{unit, code, EstablishmentCounts::kNotCounted, std::vector<int64_t>(width, 0)})
              .first->second;
      if (first < detail.first) {
        detail.code = code;
        detail.first = first;
      }
      add_to(detail.counts, counts.counters(e, code));
      totals[unit].reached = true;
      add_to(totals[unit].counts, counts.counters(e, code));
    }
  }

  for (uint32_t unit = 0; unit < totals.size(); ++unit) {
    if (!totals[unit].reached) continue;
    WorkTable::Row& row = units_.append_row(trabajo, units_.prefix(unit) + std::string(code_width, ' '), unit);
    row.texts[1] = std::string(kTotalDescription);
    source_.put(row, totals[unit].counts);
  }
  for (const auto& [detail_key, detail] : details) {
    WorkTable::Row& row = units_.append_row(trabajo, detail_key, detail.unit);
    source_.put_texts(row, counts, detail.code);
    source_.put(row, detail.counts);
  }
}

}  // namespace vok::talvero
