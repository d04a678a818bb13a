#pragma once
// r_inmun_ve_fto_b3: the extramural edition of the HPV Form B3: D and B forms of the doses alone, in the sheet "Form B - VPH". No menu entry runs it.

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_ve_fto_b3(Session& session);

// Its plan of the three dose columns.
const RulePlan& r_inmun_ve_fto_b3_plan();

}  // namespace vok::talvero
