/*
 * Gives the shared HPV form its plan, built once and kept because the report holds only a
 * reference; superseded_plan throws unless columns 1 to 3 each have a rule.
 */
#include "talvero/reports/immunization/superseded/r_inmun_fto_b3.h"

#include "rule_tables/r_inmun_fto_b3.h"
#include "talvero/reports/immunization/superseded/hpv_form_b3.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {

const RulePlan& r_inmun_fto_b3_plan() {
  static const RulePlan plan = superseded_plan(rule_tables::r_inmun_fto_b3_name, rule_tables::r_inmun_fto_b3, 3);
  return plan;
}

void r_inmun_fto_b3(Session& session) { run_hpv_form_b3(session, r_inmun_fto_b3_plan(), false); }

}  // namespace vok::talvero
