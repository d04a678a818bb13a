#pragma once
// Distinct rows: rows equal in every field (null flags included) count once.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase {

// The first row (in file order) of every set of equal live rows, in file order.
std::vector<uint32_t> distinct_rows(const dbf::Table& table);

// Writes those rows as a new table at `dest` with the same fields, format and code page
// (replaced only once complete). Returns the rows written. Throws dbf::TableError.
uint32_t distinct_to(const dbf::Table& table, const std::filesystem::path& dest);

}  // namespace vok::xbase
