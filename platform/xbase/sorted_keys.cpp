/*
 * Turns chosen fields of a row into one fixed-width byte string whose memcmp order is the wanted
 * order, and sorts a table's rows by it. Every part must be added before SortedKeys is built,
 * because that takes the key width once and lays out its buffer by it. One scan encodes the rows,
 * then indexes are sorted while the keys stay where they were written. Lookups search by the same
 * byte order, so a sought key must be encoded the same way.
 */
#include "platform/xbase/sorted_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vok::xbase {

KeyEncoder::Kind KeyEncoder::kind_of(char type) {
  switch (type) {
    case dbf::type::Numeric:
    case dbf::type::Float:
    case dbf::type::Integer:
    case dbf::type::Double:
    case dbf::type::Currency:
      return Kind::Number;
    case dbf::type::Date:
      return Kind::Date;
    case dbf::type::Logical:
      return Kind::Logical;
    default:
      return Kind::Text;
  }
}

void KeyEncoder::add(const dbf::Field& field, bool descending, uint16_t text_width, bool null_marker) {
  const Kind kind = kind_of(field.type);
  uint16_t width = 1;
  switch (kind) {
    case Kind::Text:
      width = text_width ? text_width : field.length;
      break;
    case Kind::Number:
      width = 8;
      break;
    case Kind::Date:
      width = 4;
      break;
    case Kind::Logical:
      width = 1;
      break;
  }
  parts_.push_back({field, kind, width, descending, null_marker});
  // The marker byte counts here but not in the part's own width: a 10-byte text with a marker and
  // a number without one take 11 + 8 = 19 bytes.
  width_ += width + (null_marker ? 1 : 0);
}

namespace {

void put_big_endian(uint64_t v, int bytes, char* out) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[i] = static_cast<char>(v & 0xff);
}

// A double as 8 bytes that order as the numbers do: flip every bit of a negative
// number, only the sign bit of a positive one.
void put_number(double d, char* out) {
  if (d == 0) d = 0;  // -0 equals 0
  // 1.0 is 0x3FF0... and becomes 0xBFF0...; -1.0 is 0xBFF0... and becomes 0x400F..., which sorts
  // below it.
  uint64_t bits = std::bit_cast<uint64_t>(d);
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  put_big_endian(bits, 8, out);
}

}  // namespace

void KeyEncoder::encode(const dbf::Row& row, char* out) const {
  for (const Part& p : parts_) {
    char* const start = out;
    const bool null = p.null_marker && row.is_null(p.field, null_flags_);
    if (p.null_marker) *out++ = null ? 0 : 1;
    if (null) {
      // A fixed filling makes all nulls of a part equal, whatever bytes the field holds.
      std::memset(out, 0, p.width);
    } else {
      switch (p.kind) {
        case Kind::Text: {
          const std::string_view raw = row.raw(p.field);
          const size_t n = std::min<size_t>(raw.size(), p.width);
          std::memcpy(out, raw.data(), n);
          std::memset(out + n, ' ', p.width - n);
          break;
        }
        case Kind::Number:
          put_number(row.number(p.field), out);
          break;
        case Kind::Date:
          put_big_endian(static_cast<uint32_t>(row.date(p.field).serial()), 4, out);
          break;
        case Kind::Logical:
          *out = row.logical(p.field) ? '1' : '0';
          break;
      }
    }
    out += p.width;
    // The marker is inverted too, so nulls come last in a descending part: 0 becomes 0xFF, above
    // the 0xFE of a value.
    if (p.descending)
      for (char* c = start; c < out; ++c) *c = static_cast<char>(~*c);
  }
}

bool KeyEncoder::any_null(const dbf::Row& row) const {
  if (!null_flags_) return false;
  for (const Part& p : parts_)
    if (p.field.null_bit >= 0 && row.is_null(p.field, null_flags_)) return true;
  return false;
}

SortedKeys::SortedKeys(const dbf::Table& table, const KeyEncoder& encoder, bool skip_null_keys)
    : width_(encoder.width()) {
  const uint32_t n = table.record_count();
  rows_.reserve(n);
  keys_.resize(size_t{n} * width_);
  size_t used = 0;
  table.scan([&](const dbf::Row& row) {
    if (skip_null_keys && encoder.any_null(row)) return;
    encoder.encode(row, keys_.data() + used * width_);
    rows_.push_back(row.recno());
    ++used;
  });
  keys_.resize(used * width_);
  slot_.resize(used);
  for (size_t i = 0; i < used; ++i) slot_[i] = static_cast<uint32_t>(i);
  // Taken after the last resize of keys_, which could move the buffer.
  const char* keys = keys_.data();
  const size_t w = width_;
  std::stable_sort(slot_.begin(), slot_.end(), [keys, w](uint32_t a, uint32_t b) {
    return std::memcmp(keys + size_t{a} * w, keys + size_t{b} * w, w) < 0;
  });
  std::vector<uint32_t> file_rows = std::move(rows_);
  rows_.resize(used);
  // With file rows {4, 7, 9} and slots {2, 0, 1}, the rows in key order are {9, 4, 7}.
  for (size_t i = 0; i < used; ++i) rows_[i] = file_rows[slot_[i]];
}

// Two binary searches, the second starting where the first ended. A key that is absent gives an
// empty range at the place where it would stand.
std::pair<size_t, size_t> SortedKeys::equal_range(std::string_view key) const {
  size_t lo = 0, hi = size();
  while (lo < hi) {  // first position whose key is not below `key`
    const size_t mid = lo + (hi - lo) / 2;
    if (key_at(mid) < key) lo = mid + 1; else hi = mid;
  }
  size_t end = lo;
  hi = size();
  while (end < hi) {  // first position whose key is above `key`
    const size_t mid = end + (hi - end) / 2;
    if (key_at(mid) <= key) end = mid + 1; else hi = mid;
  }
  return {lo, end};
}

}  // namespace vok::xbase
