#pragma once
// What a relation (WorkArea::relate) from a table's rows into a child area finds, worked
// out ahead for every key of the child's order: the first row under each key that the
// child shows (not deleted, passing its filter). Finding the related row of a row is then
// one hash lookup on its key, with no cursor moved, so that scans on several threads can
// share one lookup. Built for small children (catalogs) and large parents.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/work_area.h"

namespace vok::xbase {

class RelationLookup {
 public:
  // The child's row number when the relation finds none (the child is then at EOF).
  static constexpr uint32_t kNone = UINT32_MAX;

  // For a relation from rows of `parent` on `key_expression` (a dbf::KeyExpression over
  // `parent`) into `child`, with the child's order, rows and filter as they are now.
  // Throws std::logic_error when the child is closed or has no order, dbf::TableError for
  // a bad key expression, as WorkArea::relate() does.
  // REQUIRES: the child's filter, if any, tests the child's own row only.
  RelationLookup(const dbf::Table& parent, std::string_view key_expression, WorkArea& child);

  // The row of the child that the relation puts the child on for the parent row `row`;
  // kNone when there is none. Allocates nothing.
  uint32_t find(const dbf::Row& row) const;
  // The last key that find(row, last) looked up and what it found, kept by one scanning
  // thread: the rows of a large table come in runs of one key, each found once.
  struct LastFound {
    std::array<char, 16> key{};
    uint32_t row = kNone;
    bool known = false;
  };
  // The same as find(row), looked up only when the row's key is not `last`'s.
  uint32_t find(const dbf::Row& row, LastFound& last) const {
    if (direct_offset_ < 0 || keys_.width() > last.key.size()) return find(row);
    const char* key = row.data() + direct_offset_;
    if (last.known && same_short_key(key, last.key.data(), keys_.width())) return last.row;
    std::memcpy(last.key.data(), key, keys_.width());
    last.row = find_fitted(key);
    last.known = true;
    return last.row;
  }
  // The same for a key built by the relation's key expression (any length: blank-padded or
  // cut to the order's key width as a seek does).
  uint32_t find_key(std::string_view key) const;

 private:
  uint32_t find_fitted(const char* key) const;  // key: the order's key width
  // Keys of `width` bytes (at most 16) are equal, compared without a call: from 8 bytes on
  // as their first and last eight.
  static bool same_short_key(const char* a, const char* b, size_t width) {
    if (width < 8) {
      for (size_t i = 0; i < width; ++i)
        if (a[i] != b[i]) return false;
      return true;
    }
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 8);
    std::memcpy(&b1, b, 8);
    std::memcpy(&a2, a + width - 8, 8);
    std::memcpy(&b2, b + width - 8, 8);
    return a1 == b1 && a2 == b2;
  }

  FixedKeyIndex keys_;  // the child order's keys that have a visible row
  dbf::KeyExpression parent_key_;
  // The offset of the parent's key in its row when the key is one field as stored, as wide
  // as the child's keys (the usual relation on a code); -1 when it is built.
  int64_t direct_offset_ = -1;
  std::vector<uint32_t> rows_;  // per key number: the child's row number
};

}  // namespace vok::xbase
