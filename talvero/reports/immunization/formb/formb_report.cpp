/*
 * Counts the form B immunization report per unit and writes it into its template sheet. count()
 * turns the unit passes into rows using the edition's plan for the era, and SendExcelX() writes
 * those rows and then the heading. The era decides the column widths and which of two heading
 * layouts is used, so both steps depend on the same period.
 */
#include "talvero/reports/immunization/formb/formb_report.h"

#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {

std::vector<UnitColumn> formb_layout(FormBEra era) {
  using F = UnitColumn::Field;
  // The description fills three columns, told apart by the indexes 0 to 2; the counters follow
  // them.
  std::vector<UnitColumn> layout = {
      {F::Codigo, 0, 15, true}, {F::Descrip, 0, 40, false}, {F::Descrip, 1, 25, false}, {F::Descrip, 2, 45, false}};
  const double width = era == FormBEra::Until2013 || era == FormBEra::Y2014To2016 ? 6 : 13;
  for (uint32_t c = 0; c < formb_columns(era); ++c) layout.push_back({F::Counter, c, width, true});
  return layout;
}

void FormBReport::count(std::vector<UnitPass> passes, bool residence, std::vector<std::string> codes) {
  // Without passes the rows and the filter stay as they are.
  if (passes.empty()) return;
  UnitRun run;
  run.passes = std::move(passes);
  run.plan = &edition_.plan(era(), residence);
  run.codes = std::move(codes);
  run.columns = 244;
  // Pushed in target order, so the position in the list is the target number.
  for (uint32_t t = 0; t < run.plan->target_count(); ++t) run.column_of_target.push_back(formb_column(*run.plan, t));
  rows_ = count_unit_rows(session_, run);
  session_.areas.area(kLadataArea).clear_filter();
}

void FormBReport::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) {
  const State& state = session_.state;
  workbook::Sheet& sheet = template_sheet(book, kFormBSheet, state.arch_xls);
  write_unit_rows(sheet, written_rows(), kFormBFirstRow, formb_layout(era()), kFormBCountFormat);
  const int nivel = state.settings._vmnivel;
  // The older templates have a separate cell for each place name. Levels 6 and 9 fill the
  // department only, 7 and 10 add the province, 8 and 11 also the district; up to level 5 the
  // entity's description is written instead.
  if (era() == FormBEra::Until2013 || era() == FormBEra::Y2014To2016) {
    if (!edition_.title.empty()) sheet.set_text(3, 9, edition_.title);
    sheet.set_text(6, 2, state._cperiodo);
    if (nivel >= 6) sheet.set_text(6, 10, state.nom_dpto);
    if (nivel == 7 || nivel == 8 || nivel == 10 || nivel == 11) sheet.set_text(7, 10, state.nom_prov);
    if (nivel == 8 || nivel == 11) sheet.set_text(8, 16, state.nom_dist);
    if (nivel <= 5) sheet.set_text(7, 2, ldescentidad);
    return;
  }
  sheet.set_text(7, 2, state._cperiodo);
  if (!edition_.title.empty()) sheet.set_text(7, 15, edition_.title);
  // Trims the names before they are joined, so that no padding ends up around the " / ".
  const auto trimmed = [](const std::string& s) { return std::string(dbf::trim(s)); };
  // The newer templates have one cell, B10, for the whole place, so levels 8 and 11 write
  // department, province and district as one text.
  switch (nivel) {
    case 6: case 9: sheet.set_text(10, 2, state.nom_dpto); break;
    case 7: case 10: sheet.set_text(10, 2, trimmed(state.nom_dpto) + " / " + trimmed(state.nom_prov)); break;
    case 8: case 11:
      sheet.set_text(10, 2, trimmed(state.nom_dpto) + " / " + trimmed(state.nom_prov) + " / " + trimmed(state.nom_dist));
      break;
    default: sheet.set_text(10, 2, ldescentidad); break;
  }
}

}  // namespace vok::talvero
