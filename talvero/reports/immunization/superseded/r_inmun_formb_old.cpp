/*
 * Counts 64 columns per unit and writes them below a title frame into the sheet that
 * run_first_generation_form hands over. The two lambdas given to it share `rows`: the first fills
 * it and the second reads it, so the count has to come before the writing.
 */
#include "talvero/reports/immunization/superseded/r_inmun_formb_old.h"

#include <string>
#include <string_view>
#include <vector>

#include "talvero/reports/immunization/superseded/first_generation_columns.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kTitle = "CONSOLIDADO B DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA";
constexpr uint32_t kFirstRow = 11, kColumns = 64;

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
  // Only level 5 uses the name, and the caller passes _centinombre for it, so there the scope line
  // repeats the entity of the frame.
  const std::string scope = scope_line(state.settings._vmnivel, ldescentidad);
  set_first_generation_font(sheet);
  write_first_generation_frame(sheet, {.title = kTitle,
                                       .entity = state._centinombre,
                                       .scope = scope,
                                       .period = state._cperiodo,
                                       .code_caption = "Código",
                                       .name_caption = "RESIDENCIA HABITUAL",
                                       .body_rows = static_cast<uint32_t>(rows.size())});
  std::vector<UnitColumn> layout = superseded_layout(10, 50, kColumns, 10);
  // The two filler columns get no width and are hidden below rather than removed, so the counters
  // still start in the fifth column.
  layout[2].width = layout[3].width = 0;
  write_unit_rows(sheet, rows, kFirstRow, layout, kSupersededCountFormat, {.sorted = false, .trimmed = true});
  // Columns here count from 1: 3 and 4 are layout[2] and layout[3].
  sheet.set_column_hidden(3, 4, true);
}

}  // namespace

void r_inmun_formb_old(Session& session) {
  std::vector<UnitRow> rows;
  run_first_generation_form(
      session,
      [&] {
        UnitRun run;
        run.named_captions = true;
        run.period_and_scope_only = true;
        // Both listing arguments are Counted, so the pass of scope level 1 lists its units by the
        // same rule as the passes of the lower scopes.
        rows = count_superseded(session, run, lowered_scope_passes(session.state, ListingSees::Counted, ListingSees::Counted),
                                first_generation_plan(), kColumns);
      },
      [&](workbook::Sheet& sheet) { SendExcelX(session.state, sheet, rows, session.state._centinombre); });
}

}  // namespace vok::talvero
