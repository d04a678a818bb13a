#pragma once
// The work table `trabajo` of one pass of a general report, kept in memory: one row per
// unit and row code (and a total row per unit), holding the level key fields, the report's
// text fields and its counters. A row is found by its key, the level prefix of the pass
// followed by the row code, and the rows are listed in key order, as the table's index
// listed them. Texts are UTF-8.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "talvero/framework/level_driver.h"

namespace vok::talvero {

class WorkTable {
 public:
  struct Row {
    std::array<std::string, kLevelFields.size()> level;  // trimmed codes; empty when not set
    std::vector<std::string> texts;                      // one per text field
    std::vector<int64_t> counters;                       // one per counter field
  };

  // Where a field's values are: a level key field, a text field or a counter.
  struct FieldRef {
    enum class Kind : uint8_t { Level, Text, Counter } kind;
    uint32_t index;
  };

  // The fields after the level key fields: `texts` (e.g. "codigo", "descrip") and
  // `counters` (e.g. "col01" ...), by name.
  WorkTable(std::vector<std::string> texts, std::vector<std::string> counters);

  // The row under `key`; nullopt when there is none.
  std::optional<uint32_t> find(std::string_view key) const;
  // Appends a blank row (empty texts, zero counters) under `key` and returns its number.
  // REQUIRES: no row has `key`.
  uint32_t append(std::string_view key);

  Row& row(uint32_t number) { return rows_[number]; }
  const Row& row(uint32_t number) const { return rows_[number]; }
  uint32_t size() const { return static_cast<uint32_t>(rows_.size()); }

  // The rows' numbers in ascending key order (byte order of the keys).
  std::vector<uint32_t> in_key_order() const;

  // The field named `name` (any case) among the level, text and counter fields.
  std::optional<FieldRef> field(std::string_view name) const;
  const std::vector<std::string>& text_fields() const { return texts_; }
  const std::vector<std::string>& counter_fields() const { return counters_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };

  std::vector<std::string> texts_;
  std::vector<std::string> counters_;
  std::vector<Row> rows_;
  std::vector<std::string> keys_;
  std::unordered_map<std::string, uint32_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace vok::talvero
