/*
 * Packs the six diagnosis slots of a record into fixed-width strings and reads lab values as
 * numbers. SlotFields resolves the fields once per table and notes whether their widths allow
 * direct copying. CodedItems::load() then builds the ";" form, from which comma(), untyped() and
 * labs() are each cut on first request and kept until the next load(). write_comma_form() goes
 * straight from the row to the caller's buffer and touches none of that state.
 */
#include "register/care_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dbf/compare.h"
#include "platform/dbf/numeric.h"

namespace vok::reg {
namespace {

// Copies `value` into `out` blank-padded or cut to `width`; returns the end. The year and
// monthly tables hold the slots at these widths: one copy of a fixed size.
template <size_t width>
char* put(char* out, std::string_view value) {
  if (value.size() == width) [[likely]] {
    std::memcpy(out, value.data(), width);  // of a constant size: no call
    return out + width;
  }
  // With width 3, "5" becomes "5" and two blanks, while "12345" is cut to "123".
  const size_t n = std::min(value.size(), width);
  out = std::copy_n(value.data(), n, out);
  return std::fill_n(out, width - n, ' ');
}

// One slot's item (type, code, lab value) at `out`; returns its end.
char* put_item(char* out, const dbf::Row& row, const Slot& slot, bool exact) {
  // This path copies by offset without looking at lengths, so `exact` must come from the
  // SlotFields that supplied the slot.
  if (exact) [[likely]] {
    const char* data = row.data();
    out[0] = data[slot.diagnost.offset];
    std::memcpy(out + 1, data + slot.codigo.offset, kCodeLength);
    std::memcpy(out + 1 + kCodeLength, data + slot.labconf.offset, kLabLength);
    return out + kItemLength;
  }
  out = put<1>(out, row.raw(slot.diagnost));
  out = put<kCodeLength>(out, row.raw(slot.codigo));
  return put<kLabLength>(out, row.raw(slot.labconf));
}

}  // namespace

SlotFields::SlotFields(const dbf::Table& table) {
  for (size_t k = 0; k < kSlots; ++k) {
    const std::string n = std::to_string(k + 1);
    slots_[k] = {table.field("diagnost" + n), table.field("codigo" + n), table.field("labconf" + n)};
  }
  // A single field of another width sends all six slots through the fitting path.
  exact_ = std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) {
    return s.diagnost.length == 1 && s.codigo.length == kCodeLength && s.labconf.length == kLabLength;
  });
}

bool slot_empty(const dbf::Row& row, const Slot& slot) {
  return dbf::is_blank(row.text(slot.diagnost)) && dbf::is_blank(row.text(slot.codigo)) &&
         dbf::is_blank(row.text(slot.labconf));
}

void CodedItems::load(const dbf::Row& row, const SlotFields& slots) {
  char* t = typed_.data();
  for (size_t k = 0; k < kSlots; ++k) {
    // The separator precedes every slot but the first, so slot k starts at index (k - 1) * 11,
    // slot 2 at 11, which is where item() looks.
    if (k > 0) *t++ = ';';
    t = put_item(t, row, slots[k], slots.exact());
  }
  // Without this reset the other forms would still show the previous row.
  comma_made_ = untyped_made_ = labs_made_ = false;
}

std::string_view CodedItems::comma() const {
  if (!comma_made_) {
    char* c = comma_.data();
    for (size_t k = 1; k <= kSlots; ++k) {
      c = std::copy_n(item(k).data(), kItemLength, c);
      *c++ = ',';
    }
    comma_made_ = true;
  }
  return {comma_.data(), comma_.size()};
}

std::string_view CodedItems::untyped() const {
  if (!untyped_made_) {
    char* u = untyped_.data();
    for (size_t k = 1; k <= kSlots; ++k) {
      if (k > 1) *u++ = ';';
      // Starting one character in drops the type; code and lab value lie side by side, so one copy
      // of 9 takes both.
      u = std::copy_n(item(k).data() + 1, kCodeLength + kLabLength, u);
    }
    untyped_made_ = true;
  }
  return {untyped_.data(), untyped_.size()};
}

std::string_view CodedItems::labs() const {
  if (!labs_made_) {
    char* l = labs_.data();
    for (size_t k = 1; k <= kSlots; ++k) {
      if (k > 1) *l++ = ';';
      l = std::copy_n(lab(k).data(), kLabLength, l);
    }
    labs_made_ = true;
  }
  return {labs_.data(), labs_.size()};
}

// The caller provides the 66 bytes, six times 11; no terminator is written.
char* CodedItems::write_comma_form(const dbf::Row& row, const SlotFields& slots, char* out) {
  for (const Slot& slot : slots) {
    out = put_item(out, row, slot, slots.exact());
    *out++ = ',';
  }
  return out;
}

double lab_decimal(std::string_view labconf) {
  const std::string_view text = dbf::trim(labconf);
  const size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A lone "-" has first = 1 and size 1, so it stops here and gives 0.
  if (first >= text.size() || text[first] < '0' || text[first] > '9') return 0;
  return dbf::parse_number(text);
}

int64_t lab_whole_number(std::string_view labconf) { return leading_whole_number(labconf); }

int64_t leading_whole_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t n = 0;
  // "12A" goes 1, then 12, and stops at the letter. The digits must fit int64_t; three-character
  // lab values reach 999 at most.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

}  // namespace vok::reg
