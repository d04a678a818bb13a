#pragma once
// The maternal-perinatal activities report (format 204): the period's records of women and
// newborns in the 4 by 160 counter array mater_act, written into the template
// "204_Reporte_Materno_Fto2015", sheet "Hoja1", whatever the year.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace maternal {

constexpr uint32_t kRows = 4;
constexpr uint32_t kColumns = 160;

// A block of the cell map: array rows 1 to `rows` of each listed array column. Across, cell
// (r, c) goes to sheet row base + r and the column's sheet column; down, to the column's
// sheet row and sheet column base + r.
struct CellBlock {
  uint32_t rows;
  bool down;
  uint32_t base;
  std::vector<std::array<uint32_t, 2>> columns;  // {array column, its sheet column or row}
};
const std::vector<CellBlock>& cell_map();
// How many counter cells the map writes.
constexpr size_t kMappedCells = 490;

struct SheetCell {
  uint32_t row, col;
};
// Where array cell (row, col) stands on the sheet; none for a cell the map does not write.
std::optional<SheetCell> sheet_cell(uint32_t row, uint32_t col);

}  // namespace maternal

// The rule table's text, for its tests.
std::string_view r_matern_fto_rules();

void r_matern_fto(Session& session);

}  // namespace vok::talvero
