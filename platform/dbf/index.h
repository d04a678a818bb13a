#pragma once
// Single-key indexes over a table: a computed text key per row, kept sorted.
//
// Key expressions are written as the original catalogs wrote them:
//   field              the field's stored text, full width (dates as "YYYYMMDD",
//                      numbers as stored)
//   str(field, w[, d]) a number right-aligned in w characters with d decimals
//   dtos(field)        a date as "YYYYMMDD"
//   upper(field)       text in capitals
//   left(field, n)     the first n characters
// joined with "+", e.g. "cod_disa+cod_red" or "cod_2000+str(ano,4)+str(mes,2)".
//
// Keys compare byte by byte. seek() finds a key equal to the one given apart from trailing
// blanks; seek_prefix() finds the first key that begins with it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::dbf {

class KeyExpression {
 public:
  // Throws TableError (naming the table) for an unknown field or a malformed expression.
  static KeyExpression parse(std::string_view text, const Table& table);

  const std::string& text() const { return text_; }
  // Every key has this many bytes.
  size_t key_length() const { return length_; }
  // Writes the row's key into out[0, key_length()). Allocates nothing.
  void build(const Row& row, char* out) const;
  std::string key_of(const Row& row) const;

  struct Part {
    enum class Kind { Raw, Str, Dtos, Upper, Left } kind = Kind::Raw;
    Field field;
    uint16_t width = 0;
    uint8_t decimals = 0;
  };
  const std::vector<Part>& parts() const { return parts_; }

 private:
  std::string text_;
  std::vector<Part> parts_;
  size_t length_ = 0;
};

struct IndexOptions {
  // Keep only the first row (in file order) of every key.
  bool unique = false;
  // Only rows for which this holds are indexed.
  std::function<bool(const Row&)> where;
};

class Index {
 public:
  // Sorts the table's live rows by the key (ties in file order).
  static Index build(const Table& table, const KeyExpression& key, const IndexOptions& options = {});
  static Index build(const Table& table, std::string_view expression, const IndexOptions& options = {});

  // Our own persistent format: only this program reads it.
  void save(const std::filesystem::path& path, Durability durability = Durability::Now) const;
  // Loads an index file written by save(). Throws TableError when the file is unreadable,
  // was built with another key than `table` can resolve, or no longer matches the table
  // (other row count). Call build()+save() to rebuild it.
  static Index load(const std::filesystem::path& path, const Table& table);
  // load(), or build()+save() when the file is missing or stale.
  static Index load_or_rebuild(const std::filesystem::path& path, const Table& table, std::string_view expression,
                               const IndexOptions& options = {});

  const KeyExpression& key() const { return key_; }
  bool unique() const { return unique_; }
  size_t size() const { return order_.size(); }
  // Row numbers in key order.
  std::span<const uint32_t> order() const { return order_; }
  // The key of the i-th row in key order.
  std::string_view key_at(size_t i) const { return {keys_.data() + i * key_.key_length(), key_.key_length()}; }

  // Position in key order of the first key equal to `key` (trailing blanks aside), if any.
  std::optional<size_t> seek(std::string_view key) const;
  // Position of the first key that begins with `key`, if any.
  std::optional<size_t> seek_prefix(std::string_view key) const;
  // Positions [first, last) of the keys equal to `key` (trailing blanks aside); empty at size().
  std::pair<size_t, size_t> equal_range(std::string_view key) const;
  // Row number of the first row with this key.
  std::optional<uint32_t> find(std::string_view key) const;

 private:
  KeyExpression key_;
  bool unique_ = false;
  uint32_t table_rows_ = 0;
  std::string keys_;               // key_length() bytes per entry, in key order
  std::vector<uint32_t> order_;    // row numbers in key order
};

}  // namespace vok::dbf
