#pragma once
// r_inmun_fto_b1_reshab: the superseded Form B1 of child vaccination, one row per district
// of the patients' usual residence with a counted dose, 135 counters in the sheet
// "Form B - Niño". No menu entry runs it.

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_b1_reshab(Session& session);

// Its plan: every column has a rule but the twelve that always stay 0.
const RulePlan& r_inmun_fto_b1_reshab_plan();

}  // namespace vok::talvero
