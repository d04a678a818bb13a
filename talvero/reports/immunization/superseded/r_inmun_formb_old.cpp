#include "talvero/reports/immunization/superseded/r_inmun_formb_old.h"

#include <string>
#include <string_view>
#include <vector>

#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/reports/immunization/superseded/first_generation_columns.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {
namespace {

using workbook::HorizontalAlign;
using workbook::Style;
using workbook::VerticalAlign;

constexpr std::string_view kTitle = "CONSOLIDADO B DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA";
constexpr uint32_t kFirstRow = 11, kColumns = 64, kLastColumn = 68;  // BP
constexpr int kRefusalSeconds = 10;

// A2: the scope as a whole, the establishment by its name; nothing at the residence levels.
std::string scope_line(int nivel, std::string_view entity) {
  switch (nivel) {
    case 1: return "(TODOS)";
    case 2: return "TODA LA DISA";
    case 3: return "TODA LA RED";
    case 4: return "TODA LA MICRORED";
    case 5: return std::string(entity);
    case 6: return "TODO EL DEPARTAMENTO";
    case 7: return "TODA LA PROVINCIA";
    case 8: return "TODO EL DISTRITO";
    default: return {};
  }
}

void SendExcelX(const State& state, workbook::Sheet& sheet, const std::vector<UnitRow>& rows, std::string_view ldescentidad) {
  sheet.edit_sheet([](Style& s) {
    s.font_name = "Ariel";
    s.font_size = 9;
  });
  std::vector<UnitColumn> layout = superseded_layout(10, 50, kColumns, 10);
  layout[2].width = layout[3].width = 0;
  write_unit_rows(sheet, rows, kFirstRow, layout, kSupersededCountFormat, {.sorted = false, .trimmed = true});
  sheet.set_column_hidden(3, 4, true);
  LineasYBordes(sheet, 1, kLastColumn, 6, 9, 10, static_cast<int>(kFirstRow + rows.size()));

  sheet.set_text(1, 1, state._centinombre);
  sheet.set_text(2, 1, scope_line(state.settings._vmnivel, ldescentidad));
  sheet.edit_style({1, 1, 2, kLastColumn}, [](Style& s) {
    s.horizontal = HorizontalAlign::left;
    s.font_size = 8;
  });
  sheet.set_text(3, 1, kTitle);
  sheet.merge({3, 1, 3, kLastColumn});
  sheet.set_text(4, 1, state._cperiodo);
  sheet.merge({4, 1, 4, kLastColumn});
  sheet.edit_style({3, 1, 5, kLastColumn}, [](Style& s) { s.horizontal = HorizontalAlign::center; });
  sheet.edit_style({3, 1, 3, kLastColumn}, [](Style& s) {
    s.bold = true;
    s.font_size = 10;
  });
  write_first_generation_heading(sheet);
  sheet.edit_style({6, 1, 9, kLastColumn}, [](Style& s) {
    s.horizontal = HorizontalAlign::center;
    s.vertical = VerticalAlign::center;
  });
  sheet.edit_style({9, 1, 9, kLastColumn}, [](Style& s) { s.bold = true; });
  sheet.set_page_setup({.paper = workbook::kPaperA4,
                        .orientation = workbook::PageOrientation::landscape,
                        .fit_width = 1,
                        .fit_height = 0,
                        .title_first_row = 1,
                        .title_last_row = 9});
}

}  // namespace

void r_inmun_formb_old(Session& session) {
  State& state = session.state;
  ui::UserInterface& ui = session.ui;
  const Settings& s = state.settings;
  // Only the start year's table is read: a period into the next year would count part of it.
  if (s._vmfechaini.year() != s._vmfechafin.year()) {
    ui.status_wait("El periodo de fechas debe corresponder al mismo Año", kRefusalSeconds);
    session.ended_early = true;
    return;
  }
  const AllTablesClosed closed(session);
  ui.status("Procesando ...");
  if (!AbrirBD(session, "vok")) return;
  UnitRun run;
  run.named_captions = true;
  run.period_and_scope_only = true;
  const std::vector<UnitRow> rows =
      count_superseded(session, run, lowered_scope_passes(state, ListingSees::Counted, ListingSees::Counted),
                       first_generation_plan(), kColumns);
  session.areas.close(kLadataArea);

  ui.status("Abriendo aplicación Excel.");
  ui.clear_status();
  ui.status("Preparando la tabla del reporte");
  workbook::Workbook book;
  SendExcelX(state, book.add_sheet("Hoja1"), rows, state._centinombre);
  session.areas.close_all();
  ui.status("Listo....");
  show_workbook(session, book);
}

}  // namespace vok::talvero
