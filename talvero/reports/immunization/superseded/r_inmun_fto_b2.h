#pragma once
// r_inmun_fto_b2: the superseded consolidated Form B of women of reproductive age and other
// groups, one row per sub-unit of the scope in the sheet "Form B - MER y otros", 83 counters
// for periods ending in 2013 or earlier and 80 from 2014. No menu entry runs it.

#include <string_view>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_b2(Session& session);

// The era's plan (period ending in `year`): every column of the era has a rule.
const RulePlan& r_inmun_fto_b2_plan(int year);

}  // namespace vok::talvero
