/*
 * Runs the residence edition of Form B with the extramural plan and title, leaving the edition's
 * codes at their default.
 */
#include "talvero/reports/immunization/formb_extramural/r_inmun_fto_b1_b2_reshab_ve.h"

#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2_reshab.h"
#include "talvero/reports/immunization/formb_extramural/extramural_rules.h"

namespace vok::talvero {

void r_inmun_fto_b1_b2_reshab_ve(Session& session) {
  r_inmun_fto_b1_b2_reshab(session, {.plan = extramural_plan, .title = kExtramuralTitle});
}

}  // namespace vok::talvero
