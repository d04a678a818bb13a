/*
 * Holds the shared parts of counting a general report: the age groups, the counters and the screen
 * for attendance records. AttendanceScreen decides whether a record is taken, group_of() finds its
 * age group, and reach() gives the counters of its establishment and row number. Separate sets of
 * counts are merged with add(), and scope_visits() sums the period's records over the
 * establishments in scope.
 */
#include "talvero/reports/general/general_counts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/dbf/compare.h"
#include "talvero/framework/age_group_set.h"

namespace vok::talvero {
namespace {

// The coded-item string in its "," form.
constexpr size_t kItemsLength = reg::kCommaFormLength;
// The string with room after it, which contains() reads past the string's end.
using ItemsBuffer = std::array<char, kItemsLength + 8>;

// True when `text` occurs in the items, tested eight positions at a time: a byte of a word
// is zero where the items hold the text's character there.
bool contains(const ItemsBuffer& buffer, std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  // The text must not be longer than the items, or this subtraction wraps round. The furthest load
  // ends at kItemsLength + 7, within the eight bytes of room.
  const size_t last = kItemsLength - text.size();  // the last position the text can start at
  for (size_t start = 0; start <= last; start += 8) {
    uint64_t found = ~0ull;  // 0x80 in byte i: the text may start at start + i
    for (size_t j = 0; j < text.size() && found != 0; ++j) {
      uint64_t word;
      std::memcpy(&word, buffer.data() + start + j, 8);
      const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(text[j]));
      // A zero byte of x gives 0x7F inside the brackets and so 0x80 after the complement; 0x01
      // gives 0xFF and so 0. Masking to seven bits first keeps a sum from carrying into the next
      // byte.
      found &= ~(((x & kLow7) + kLow7) | x | kLow7);
    }
    // If last - start is 3, bytes 0 to 3 are kept and 4 to 7 dropped. Building the mask through
    // memcpy gives it the same byte order as the loaded words.
    if (last - start < 7) {  // the word goes past the last start
      unsigned char starts[8] = {};
      std::memset(starts, 0xFF, last - start + 1);
      uint64_t mask;
      std::memcpy(&mask, starts, 8);
      found &= mask;
    }
    if (found != 0) return true;
  }
  return false;
}

}  // namespace

std::vector<AgeGroup> load_age_groups(Session& session, AgeGroupCaption caption) {
  xbase::WorkAreas& areas = session.areas;
  // Remembered because opening etareo changes the current area; it is selected again before
  // returning.
  const int selected = areas.current_number();
  opendbf(session, "etareo");
  xbase::WorkArea& etareo = areas.current();
  std::vector<AgeGroup> groups;
  for (const AgeGroupRow& row : read_age_group_set(etareo, session.state.settings._vmgrupoetareo)) {
    const std::string& text = caption == AgeGroupCaption::Description ? row.eta_desc : row.eta_abrev;
    // The code is padded to two digits, so 3 becomes "03".
    groups.push_back({fmt::format("{:02}", row.eta_cod), std::string(dbf::trim(text)), row.eta_ed_ini,
                      row.eta_ed_fin});
  }
  areas.close(etareo.number());
  areas.select(selected);
  return groups;
}

uint32_t group_of(const std::vector<AgeGroup>& groups, int64_t edad) {
  for (uint32_t g = 0; g < groups.size(); ++g)
    if (groups[g].from <= edad && edad <= groups[g].to) return g;
  return kNoGroup;
}

EstablishmentCounts::EstablishmentCounts(uint32_t establishments, size_t width, size_t code_width)
    : width_(width),
      stored_codes_(code_width > 0),
      in_period_(establishments, 0),
      first_(establishments),
      cells_(establishments),
      codes_(code_width > 0 ? code_width : 1) {}

int64_t* EstablishmentCounts::reach(uint32_t establishment, uint32_t number, uint32_t recno) {
  std::vector<uint32_t>& first = first_[establishment];
  std::vector<int64_t>& cells = cells_[establishment];
  if (first.size() <= number) {
    first.resize(number + 1, kNotCounted);
    // Grows in step with first. With a width of 4, number 2 needs 12 cells and owns cells 8 to 11.
    // Growing can move the cells, so a pointer from an earlier call for this establishment must
    // not be kept.
    cells.resize((number + 1) * width_, 0);
  }
  // Keeps the lowest record number, whatever order the records arrive in.
  first[number] = std::min(first[number], recno);
  return cells.data() + number * width_;
}

void EstablishmentCounts::add(const EstablishmentCounts& other) {
  for (uint32_t e = 0; e < establishments(); ++e) {
    in_period_[e] += other.in_period_[e];
    for (uint32_t number = 0; number < other.codes(e); ++number) {
      const uint32_t first = other.first(e, number);
      if (first == kNotCounted) continue;
      // Each set numbers stored codes for itself, so number 3 there may be number 1 here; the code
      // itself is looked up or added. Both sets need the same width and establishments.
      const uint32_t mine = stored_codes_ ? codes_.add(other.codes_.key(number).data()) : number;
      // Passing the other set's first record leaves the lower of the two in place.
      int64_t* into = reach(e, mine, first);
      const std::span<const int64_t> from = other.counters(e, number);
      for (size_t i = 0; i < width_; ++i) into[i] += from[i];
    }
  }
  left_texts_ = left_texts_ || other.left_texts_;
}

bool counts_establishment(const RecordSelection& selection, uint32_t establishment) {
  return !selection.scope_by_establishment() || selection.establishment_in_scope(establishment);
}

uint64_t scope_visits(const RecordSelection& selection, const EstablishmentCounts& counts) {
  uint64_t visits = 0;
  for (uint32_t e = 0; e < counts.establishments(); ++e)
    if (counts_establishment(selection, e)) visits += counts.in_period(e);
  return visits;
}

bool activity_sheet(std::string_view fichafam, std::span<const std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view p) { return fichafam.starts_with(p); });
}

AttendanceScreen::AttendanceScreen(const dbf::Table& records, std::string_view condition_field, bool extramural)
    : fichafam_(records.field("fichafam")),
      condition_(records.field(condition_field)),
      slots_(records),
      extramural_(extramural) {}

char AttendanceScreen::takes(const dbf::Row& row) const {
  if (activity_sheet(row.text(fichafam_), kActivitySheets)) return 0;
  ItemsBuffer items;
  char* const out = reg::CodedItems::write_comma_form(row, slots_, items.data());
  // Clears the room after the string, which contains() loads and which would otherwise be
  // uninitialised.
  std::memset(out, 0, items.size() - kItemsLength);
  if (contains(items, "99344 ")) return 0;
  // Works both ways: an extramural screen requires the item, any other rejects it. The blank
  // belongs to the text, so "AEX" does not match.
  if (contains(items, "AE ") != extramural_) return 0;
  const char condition = row.raw(condition_)[0];
  if (condition != 'N' && condition != 'C' && condition != 'R') return 0;
  return condition;
}

}  // namespace vok::talvero
