#pragma once
// Rows in the order of several keys.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase {

struct SortKey {
  std::string field;
  bool descending = false;
};

// The live rows ordered by the keys, the first key first: text byte by byte as stored,
// numbers by value, dates by day, nulls before values. Rows with equal keys keep their
// file order. Throws dbf::TableError for an unknown field.
std::vector<uint32_t> order_rows(const dbf::Table& table, const std::vector<SortKey>& keys);

}  // namespace vok::xbase
