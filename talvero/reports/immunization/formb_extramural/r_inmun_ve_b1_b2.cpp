#include "talvero/reports/immunization/formb_extramural/r_inmun_ve_b1_b2.h"

#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"
#include "talvero/reports/immunization/formb_extramural/extramural_rules.h"

namespace vok::talvero {

void r_inmun_ve_b1_b2(Session& session) {
  // The regular extract's first 27 codes: a record whose only vaccine codes are Z274 or
  // Z276 is not counted here.
  r_inmun_fto_b1_b2(session, {.codes = std::span(kFormBVaccineCodes).first<27>(),
                              .plan = extramural_plan,
                              .title = kExtramuralTitle});
}

}  // namespace vok::talvero
