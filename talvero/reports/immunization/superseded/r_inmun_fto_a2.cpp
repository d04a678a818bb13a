/*
 * Runs a dated register of a single date column, with a plan built once and kept until the program
 * ends. It names no extract codes and leaves that option at its default.
 */
#include "talvero/reports/immunization/superseded/r_inmun_fto_a2.h"

#include "rule_tables/r_inmun_fto_a2.h"
#include "talvero/reports/immunization/superseded/dated_register.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {

const RulePlan& r_inmun_fto_a2_plan() {
  // With one column and no exception listed, superseded_plan throws unless the table has a rule
  // for col01 and no target beyond it.
  static const RulePlan plan = superseded_plan(rule_tables::r_inmun_fto_a2_name, rule_tables::r_inmun_fto_a2, 1);
  return plan;
}

void r_inmun_fto_a2(Session& session) {
  run_dated_register(session, {.template_base = "201_Reporte_Inmunizaciones_FtoA2",
                               .extensions = {".XLS", ".XLSX"},
                               .sheet = "Form A - Niño",
                               .first_row = 17,
                               .plan = &r_inmun_fto_a2_plan(),
                               .named_residence = false,
                               .first_date_column = 9,
                               .period_cells = {{6, 2}},
                               .entity_cells = {{7, 2}},
                               .arial_sheet = true});
}

}  // namespace vok::talvero
