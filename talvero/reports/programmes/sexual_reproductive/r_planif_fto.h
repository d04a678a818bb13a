#pragma once
// The family-planning activities report (format 205): contraceptive methods and the other
// family-planning activities of the period's records in the 40 by 10 counter array
// planif_act, written into the template "205_Reporte_Planificacion_Familiar_Fto2017", sheet
// "Reporte1", whatever the year.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace family_planning {

constexpr uint32_t kRows = 40;
constexpr uint32_t kColumns = 10;

// A block of the cell map: array rows `first` to `last` in steps of `step`, columns
// `first_col` to `last_col`; cell (r, c) goes to sheet row r + row_shift and sheet column
// col_factor * c + col_shift.
struct CellBlock {
  uint32_t first, last, step, first_col, last_col;
  int32_t row_shift;
  uint32_t col_factor;
  int32_t col_shift;
};
std::span<const CellBlock> cell_map();
// How many counter cells the map writes.
constexpr size_t kMappedCells = 251;

struct SheetCell {
  uint32_t row, col;
};
// Where array cell (row, col) stands on the sheet; none for a cell the map does not write.
std::optional<SheetCell> sheet_cell(uint32_t row, uint32_t col);

}  // namespace family_planning

// The rule table's text, for its tests.
std::string_view r_planif_fto_rules();

void r_planif_fto(Session& session);

}  // namespace vok::talvero
