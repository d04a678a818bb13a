// ArraySendExcelX of the family-planning module, which no menu entry reaches.

#include <array>

#include "platform/files/resolve.h"
#include "platform/workbook/template_reader.h"
#include "talvero/framework/opener.h"
#include "talvero/reports/forms/form_definition.h"
#include "talvero/reports/forms/form_report.h"
#include "talvero/reports/programmes/sexual_reproductive/r_planif_fto.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kTemplate = "205_Reporte_Planificacion_Familiar.XLS";

// The eight sheet cells and the grid cells they show: {sheet row, sheet column, grid row,
// grid column}.
constexpr std::array<std::array<int, 4>, 8> kCells = {{
    {18, 7, 2, 4}, {18, 8, 2, 5}, {18, 10, 2, 7}, {18, 12, 2, 9},
    {19, 7, 3, 4}, {19, 8, 3, 5}, {19, 10, 3, 7}, {19, 12, 3, 9},
}};

// The column count of the sub-form that holds grid row `row`; 0 when none does.
int columns_of_row(const forms::FormDefinition& form, int row) {
  for (const forms::SubForm& s : form.subforms)
    if (s.first_row <= row && row < s.first_row + s.items) return s.columns;
  return 0;
}

}  // namespace

workbook::Workbook ArraySendExcelX(Session& session, FamilyPlanningState& state, std::string_view ldescentidad,
                                   std::string_view ccriterio) {
  workbook::Workbook book = workbook::read_workbook(files::resolve(session.state._pathraiz / "Plantillas" / kTemplate));
  workbook::Sheet& sheet = template_sheet(book, "Reporte1", kTemplate);
  sheet.set_text(8, 4, session.state._centinombre);
  sheet.set_text(10, 4, ccriterio);
  ++state.chojan;
  sheet.set_text(9, 4, state.chojan == 1 ? std::string_view("(TODOS)") : ldescentidad);

  forms::FormDefinition form = forms::read_form_definition(session, "205", 5);
  if (!AbrirBD(session, "FOR")) return book;
  forms::count_rule_cells(session, form, 5);
  CerrarBD(session);
  for (const auto& [sheet_row, sheet_col, grid_row, grid_col] : kCells)
    if (grid_col <= columns_of_row(form, grid_row))
      sheet.set_number(static_cast<uint32_t>(sheet_row), static_cast<uint32_t>(sheet_col),
                       form.grid.cell(grid_row, grid_col));
  return book;
}

}  // namespace vok::talvero
