#pragma once
// The adolescent report: the records of encoded ages 108 to 119 in 138 rows by three age
// columns (bracket rows, early-age rows and the activity rows of activity sheets), written
// into the template "Reporte_Adolescente_2015", sheet "Hoja1".

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace adolescent {

constexpr size_t kRows = 138;
constexpr size_t kColumns = 3;
// The encoded ages the report reads.
constexpr int64_t kFirstAge = 108, kLastAge = 119;

// A block of array rows `first` to `last` on the sheet rows from `sheet_row` on; array
// column j goes to sheet column `columns[j - 1]` (1 = A), 0 where it is not written.
struct RowBlock {
  uint32_t first, last, sheet_row;
  std::array<uint32_t, kColumns> columns;
};
std::span<const RowBlock> row_map();

}  // namespace adolescent

// The rule table's text, for its tests.
std::string_view r_adolescente_rules();

void r_adolescente(Session& session);

}  // namespace vok::talvero
