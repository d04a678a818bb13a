#pragma once
// The young-adult report: the records of encoded ages 118 to 129 in 104 counting rows (two
// columns for the paired tests of rows 45-64), written into the template
// "305_Reporte_Joven_2015", sheet "Hoja1".

#include <cstdint>
#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace young_adult {

constexpr size_t kRows = 104;
constexpr size_t kColumns = 2;
// The encoded ages the report reads.
constexpr int64_t kFirstAge = 118, kLastAge = 129;
// Column 1 goes to sheet column E, column 2 (rows 45-64 only) to F.
constexpr uint32_t kFirstSheetColumn = 5;
constexpr uint32_t kFirstPairedRow = 45, kLastPairedRow = 64;

// A block of array rows `first` to `last` on the sheet rows from `sheet_row` on.
struct RowBlock {
  uint32_t first, last, sheet_row;
};
std::span<const RowBlock> row_map();

}  // namespace young_adult

// The rule table's text, for its tests.
std::string_view r_joven_fto_rules();

void r_joven_fto(Session& session);

}  // namespace vok::talvero
