#pragma once
// Composite row keys encoded as fixed-width bytes that compare with memcmp as the
// values compare (text byte by byte, numbers and dates by value), and a table's rows
// sorted by such a key. Used by the join, group and order helpers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase {

class KeyEncoder {
 public:
  enum class Kind { Text, Number, Date, Logical };
  // N, F, I, B, Y are numbers; D dates; L logicals; C and every other type raw text.
  static Kind kind_of(char type);

  // Keys of rows of `table` (its null flags are read through it).
  explicit KeyEncoder(const dbf::Table& table) : null_flags_(table.null_flags_field()) {}

  // Appends a part. A text part takes `text_width` bytes: the field's bytes cut or
  // blank-padded to that width (0: the field's own width), so that "trailing blanks
  // aside" and "as far as the shorter reaches" both become plain equality. A descending
  // part sorts backwards. With `null_marker`, null values sort first and equal one another.
  void add(const dbf::Field& field, bool descending = false, uint16_t text_width = 0, bool null_marker = false);

  size_t width() const { return width_; }
  // Writes the row's key into out[0, width()). Allocates nothing.
  void encode(const dbf::Row& row, char* out) const;
  // True when any part's field is null in the row.
  bool any_null(const dbf::Row& row) const;

 private:
  struct Part {
    dbf::Field field;
    Kind kind;
    uint16_t width;  // value bytes, without the null marker
    bool descending;
    bool null_marker;
  };
  std::optional<dbf::Field> null_flags_;
  std::vector<Part> parts_;
  size_t width_ = 0;
};

// The live rows of a table in key order; rows with equal keys stay in file order.
class SortedKeys {
 public:
  // With `skip_null_keys`, rows whose key has a null part are left out.
  SortedKeys(const dbf::Table& table, const KeyEncoder& encoder, bool skip_null_keys = false);

  size_t size() const { return rows_.size(); }
  uint32_t row_at(size_t i) const { return rows_[i]; }
  std::string_view key_at(size_t i) const { return {keys_.data() + size_t{slot_[i]} * width_, width_}; }
  // Positions [first, last) whose key equals `key` (width() bytes).
  std::pair<size_t, size_t> equal_range(std::string_view key) const;
  std::vector<uint32_t> take_rows() && { return std::move(rows_); }

 private:
  size_t width_;
  std::string keys_;            // width_ bytes per row, in file order
  std::vector<uint32_t> slot_;  // key order -> entry in keys_
  std::vector<uint32_t> rows_;  // key order -> row number
};

}  // namespace vok::xbase
