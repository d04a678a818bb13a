#pragma once
// The family-planning activities report (format 205): contraceptive methods and the other
// family-planning activities of the period's records in the 40 by 10 counter array
// planif_act, written into the template "205_Reporte_Planificacion_Familiar_Fto2017", sheet
// "Reporte1", whatever the year.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/workbook/workbook.h"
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

// What the family-planning module keeps between calls of ArraySendExcelX: its sheet counter.
struct FamilyPlanningState {
  int chojan = 0;
};

// The older family-planning sheet, filled from the rule-cell table: a new workbook from
// "205_Reporte_Planificacion_Familiar.XLS" of the program folder's Plantillas\, whose sheet
// "Reporte1" gets _centinombre in D8, `ccriterio` in D10 and, once chojan is advanced,
// "(TODOS)" in D9 on the first call and `ldescentidad` on later ones; then the rule cells of
// for_<yyyy> under the period, scope and filters summed into the grid of the sub-forms of
// group "205" (rule cells outside their sub-form's grid are left out), and grid rows 2 and 3,
// columns 4, 5, 7 and 9, written into G18, H18, J18, L18 and G19, H19, J19, L19, each where
// the grid cell lies in its sub-form's value columns. The workbook is returned unshown and
// unsaved. When the year's rule-cell table is missing, the opener's message ends the count
// and the eight cells are not written.
// Throws dbf::TableError when a definition table is missing, and what the workbook reader
// throws when the template is missing or unreadable.
workbook::Workbook ArraySendExcelX(Session& session, FamilyPlanningState& state, std::string_view ldescentidad,
                                   std::string_view ccriterio);

}  // namespace vok::talvero
