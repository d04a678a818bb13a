#pragma once
// The eye-health check, the last step of stage 4: the codes of `SO_codigos` in the working
// record table against the eye-health rule tables, one row of Errores_Ocular per broken
// rule; then the stage's clean-up of the month's result folder.

#include "quilmaro/checks/rule_check.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// What the check runs, for a pass that finds its jobs beforehand (run_rule_check).
const RuleCheckPlan& eye_health_plan();

void eye_health_check(Session& session, const FoundRuleJobs* found = nullptr);

}  // namespace vok::quilmaro
