#pragma once
// The nutrition report: nutritional evaluations and diagnoses by age band, pregnant women and
// activity sheets (nutricion1_act, sheet "Reporte1"), and the prophylaxis code Z298 by its lab
// (nutricion2_act, sheet "Reporte2"), counted in one pass into the template
// "Reporte_Nutrición_2015".

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace nutrition {

constexpr size_t kRows1 = 141, kColumns1 = 7;
constexpr size_t kRows2 = 20, kColumns2 = 13;

// A block of array rows `first` to `last` on the sheet rows from `sheet_row` on; array
// columns 1 to `columns` go to the sheet columns from `sheet_column` on (1 = A).
struct RowBlock {
  uint32_t first, last, sheet_row, sheet_column, columns;
};
std::span<const RowBlock> sheet1_map();
std::span<const RowBlock> sheet2_map();

}  // namespace nutrition

// The rule table's text, for its tests.
std::string_view r_nutricion_fto_rules();

void r_nutricion_fto(Session& session);

}  // namespace vok::talvero
