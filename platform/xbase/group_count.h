#pragma once
// Rows grouped by key fields and counted.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase {

struct GroupCount {
  std::string key;     // the key fields' stored bytes, joined in order (as "f1+f2" indexes them)
  uint32_t first_row;  // the group's first row in file order
  uint32_t count;      // its live rows
};

// The groups of live rows with equal key fields, in key order (as order_rows() orders).
// Throws dbf::TableError for an unknown field.
std::vector<GroupCount> group_count(const dbf::Table& table, const std::vector<std::string>& key_fields);

// Writes one row per group as a new table at `dest` (replaced only once complete): the
// key fields as `table` defines them, then the count as N(10) named `count_field`.
// Same format and code page as `table`. Returns the groups written.
uint32_t group_count_to(const dbf::Table& table, const std::vector<std::string>& key_fields,
                        const std::string& count_field, const std::filesystem::path& dest);

}  // namespace vok::xbase
