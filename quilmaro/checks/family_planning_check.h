#pragma once
// The family-planning check of stage 4: the codes of `pf_codigos` in the working record
// table against the sexual and reproductive health rule tables, one row of Errores_PF per
// broken rule.

#include "quilmaro/checks/rule_check.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// What the check runs, for a pass that finds its jobs beforehand (run_rule_check).
const RuleCheckPlan& family_planning_plan();

void family_planning_check(Session& session, const FoundRuleJobs* found = nullptr);

}  // namespace vok::quilmaro
