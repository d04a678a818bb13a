/*
 * Turns counts per establishment into the rows of trabajo. gather() adds the establishments in
 * scope up by unit and by unit plus row code. fill() writes these sums under the gathered keys,
 * while fill_ranked() sorts the details first and writes them under keys made from running places.
 * Both leave the counters of a row to the RowSource.
 */
#include "talvero/reports/general/general_rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <vector>

namespace vok::talvero {
namespace {

constexpr std::string_view kTotalDescription = "TOTAL GENERAL ...";
// The key suffix of the detail row of records without a row code: after every real code,
// so that it never meets its unit's total row, whose suffix is blank.
constexpr char kBlankCodeByte = '\x7f';
// The rows of a triplet: the sheet's sex letter.
constexpr std::string_view kSexLetters = "TMF";

// `into` must be at least as long as `counts`; gather() sizes both by the same width.
void add_to(std::vector<int64_t>& into, std::span<const int64_t> counts) {
  for (size_t i = 0; i < counts.size(); ++i) into[i] += counts[i];
}

}  // namespace

void RowSource::put_texts(WorkTable::Row& row, const EstablishmentCounts& counts, uint32_t number) const {
  row.texts[0] = std::string(row_code(counts, number));
  row.texts[1] = description(counts, number);
}

// Counts 3, 4, 5 become counters 12, 3, 4, 5, so the row needs room for one counter more than
// `counts` has.
void put_with_total(WorkTable::Row& row, std::span<const int64_t> counts) {
  row.counters[0] = std::accumulate(counts.begin(), counts.end(), int64_t{0});
  std::copy(counts.begin(), counts.end(), row.counters.begin() + 1);
}

UnitRows::UnitRows(Session& session, int cpresenta, const RecordSelection& selection, const RowSource& source)
    : selection_(selection), source_(source), units_(selection, session.areas.area("establec").table(), cpresenta) {}

UnitRows::Gathered UnitRows::gather(const EstablishmentCounts& counts, size_t code_width) const {
  const size_t width = counts.width();
  // Every unit gets a zeroed total up front, so totals can be indexed by unit; those never reached
  // are skipped when rows are written.
  Gathered gathered{{}, std::vector<Total>(units_.size(), Total{false, std::vector<int64_t>(width, 0)})};
  std::string key;
  for (uint32_t e = 0; e < counts.establishments(); ++e) {
    // The counts may come from a scan shared by several passes and then include establishments
    // outside this one's scope.
    if (!counts_establishment(selection_, e)) continue;
    const uint32_t unit = units_.of_establishment(e);
    for (uint32_t code = 0; code < counts.codes(e); ++code) {
      const uint32_t first = counts.first(e, code);
      // Row code numbers are common to all establishments, so a number may have no record at this
      // one. Going on would make a row of zeros and mark the unit as reached.
      if (first == EstablishmentCounts::kNotCounted) continue;
      const std::string_view text = source_.row_code(counts, code);
      key = units_.prefix(unit);
      const size_t prefix = key.size();
      if (text.empty()) {
        key.append(code_width, kBlankCodeByte);
      } else {
        key.append(text);
        // Pads or cuts to the fixed width: with width 6, "A10" gets three blanks, and a code of
        // eight characters loses its last two. Codes that end up with the same key share one
        // detail row.
        key.resize(prefix + code_width, ' ');
      }
      Detail& detail = gathered.details
                           .try_emplace(key, Detail{unit, code, EstablishmentCounts::kNotCounted,
                                                    std::vector<int64_t>(width, 0)})
                           .first->second;
      // A new detail starts at kNotCounted, the largest value, so its first contribution always
      // wins. If one establishment brings first record 50 and a later one 20, the row takes its
      // texts from the code of record 20.
      if (first < detail.first) {
        detail.code = code;
        detail.first = first;
      }
      add_to(detail.counts, counts.counters(e, code));
      gathered.totals[unit].reached = true;
      add_to(gathered.totals[unit].counts, counts.counters(e, code));
    }
  }
  return gathered;
}

void UnitRows::fill(WorkTable& trabajo, const EstablishmentCounts& counts, size_t code_width) const {
  const Gathered gathered = gather(counts, code_width);
  for (uint32_t unit = 0; unit < gathered.totals.size(); ++unit) {
    if (!gathered.totals[unit].reached) continue;
    // The blank suffix sorts before letters and digits, which puts the total ahead of its unit's
    // details in key order.
    WorkTable::Row& row = units_.append_row(trabajo, units_.prefix(unit) + std::string(code_width, ' '), unit);
    row.texts[1] = std::string(kTotalDescription);
    source_.put(row, gathered.totals[unit].counts);
  }
  for (const auto& [detail_key, detail] : gathered.details) {
    WorkTable::Row& row = units_.append_row(trabajo, detail_key, detail.unit);
    source_.put_texts(row, counts, detail.code);
    source_.put(row, detail.counts);
  }
}

void UnitRows::fill_ranked(WorkTable& trabajo, const EstablishmentCounts& counts, RowTriplets triplets,
                           RankedTotals totals) const {
  constexpr size_t kCodeWidth = 6;
  const Gathered gathered = gather(counts, kCodeWidth);
  // Only the first block ranks the rows: with BySex and 12 counters these are the first 4, the T
  // block. Adding all 12 would bring the M and F blocks into the rank.
  const size_t block = triplets == RowTriplets::BySex ? counts.width() / 3 : counts.width();
  const auto rank_total = [&](const std::vector<int64_t>& c) {
    return std::accumulate(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(block), int64_t{0});
  };
  // Per unit: the rows of records without a code last, then by descending total, then in
  // the order of the keys (the row code), then of the first record.
  std::vector<std::pair<const std::string*, const Detail*>> order;
  // The pointers refer to nodes of the map in `gathered`, which stays unchanged until the rows are
  // written.
  for (const auto& [key, detail] : gathered.details) order.emplace_back(&key, &detail);
  const auto sort_key = [&](const std::pair<const std::string*, const Detail*>& d) {
    const bool blank = d.first->back() == kBlankCodeByte;
    // The negated total turns an ascending sort into largest first: 9 and 4 compare as -9 and -4.
    // The blank flag stands before it, so a row without a code that counts 50 still follows one
    // that counts 2.
    return std::make_tuple(d.second->unit, blank, -rank_total(d.second->counts), std::string_view(*d.first),
                           d.second->first);
  };
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) { return sort_key(a) < sort_key(b); });

  // Keys: the unit's prefix and the row's place in the unit, so that trabajo lists them so.
  uint32_t place = 0;
  // `place` runs on across units and into the details. Totals take the lower places, so each comes
  // first under its unit's prefix. Eight digits with leading zeros make text order equal number
  // order, as in 00000009 before 00000010. When totals are omitted the loop ends at once and the
  // details start at 0.
  for (uint32_t unit = 0; unit < gathered.totals.size() && totals == RankedTotals::Listed; ++unit) {
    if (!gathered.totals[unit].reached) continue;
    append_rows(
        trabajo, units_.prefix(unit) + fmt::format("{:08}", place++), unit,
        [](WorkTable::Row& row) { row.texts[1] = std::string(kTotalDescription); }, gathered.totals[unit].counts,
        triplets);
  }
  for (const auto& [key, detail] : order)
    append_rows(
        trabajo, units_.prefix(detail->unit) + fmt::format("{:08}", place++), detail->unit,
        [&](WorkTable::Row& row) { source_.put_texts(row, counts, detail->code); }, detail->counts, triplets);
}

template <class Texts>
void UnitRows::append_rows(WorkTable& trabajo, const std::string& key, uint32_t unit, const Texts& texts,
                           std::span<const int64_t> counts, RowTriplets triplets) const {
  const size_t rows = triplets == RowTriplets::BySex ? 3 : 1;
  const size_t block = counts.size() / rows;
  for (size_t r = 0; r < rows; ++r) {
    // The added digit keeps a triplet together and in the order T, M, F: place 00000004 gives
    // 000000041, 000000042 and 000000043.
    WorkTable::Row& row = units_.append_row(trabajo, rows == 1 ? key : key + static_cast<char>('1' + r), unit);
    if (r == 0) texts(row);
    // Set after texts(), so the sex letter replaces anything put_texts() left in this field.
    if (rows == 3) row.texts[2] = std::string(1, kSexLetters[r]);
    // With 12 counters in three blocks, the M row takes counters 4 to 7; a single row takes them
    // all.
    source_.put(row, counts.subspan(r * block, block));
  }
}

}  // namespace vok::talvero
