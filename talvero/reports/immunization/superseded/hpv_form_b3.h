#pragma once
// What the HPV Form B3 and its extramural edition share: the dispatch of the scope's passes,
// which lowers _vmnivel, _cred and _cmred for the units of no Red or no Microred and puts
// them back; the listings, from the year table until the run's first row and from the
// extract of 90649 and Z258 after it; and the sheet "Form B - VPH" from row 16.

#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/unit_rows.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The passes of the scope, in order.
std::vector<UnitPass> hpv_form_b3_passes(State& state);

// Runs the form counting by `plan`; `extramural` writes "VACUNACIÓN EXTRAMURAL" into I3.
void run_hpv_form_b3(Session& session, const RulePlan& plan, bool extramural);

}  // namespace vok::talvero
