#pragma once
// r_inmun_fto_a2: the Form A2 stub, one row per person with the date of BCG on the first day
// in the sheet "Form A - Niño". No menu entry runs it.

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_a2(Session& session);

// Its plan of one dated column.
const RulePlan& r_inmun_fto_a2_plan();

}  // namespace vok::talvero
