#pragma once
// r_inmun_fto_b3: the superseded HPV Form B3: doses 1 to 3 of girls aged 9 to 16 by sub-unit, in the sheet "Form B - VPH". No menu entry runs it.

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_b3(Session& session);

// Its plan of the three dose columns.
const RulePlan& r_inmun_fto_b3_plan();

}  // namespace vok::talvero
