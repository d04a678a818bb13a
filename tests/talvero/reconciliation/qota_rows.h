#pragma once
// What the reconciliation's tests share: rows of its tables in the fixture builder's "|" form,
// and a table read back one line a row.

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"

namespace vok::talvero::testing {

// An infovalidado row: "ano|mes|cod_2000", its labels, and the counters given (the others 0).
inline std::string extract_row(const std::string& key, const std::map<uint32_t, int>& counters) {
  std::string row = key + "|_X|A|B|C";
  for (uint32_t c = 1; c <= 244; ++c) row += fmt::format("|{}", counters.contains(c) ? counters.at(c) : 0);
  return row;
}

// Each row of the table: its fields trimmed, joined by "|".
inline std::vector<std::string> table_lines(const std::filesystem::path& table) {
  const dbf::Table t = dbf::Table::open(table, dbf::Access::ReadOnly);
  std::vector<std::string> out;
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    std::string line;
    for (size_t f = 0; f < t.fields().size(); ++f) line += (f ? "|" : "") + std::string(dbf::trim(t.row(r).raw(t.field(f))));
    out.push_back(line);
  }
  return out;
}

}  // namespace vok::talvero::testing
