#pragma once
// The extramural Form B report by scope: the consolidated Form B report's rows, template and
// header, titled "VACUNACIÓN EXTRAMURAL", its extract without Z274 and Z276, counted from
// 2017 by the extramural rules (before 2017 by the regular rules of the era).

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_ve_b1_b2(Session& session);

}  // namespace vok::talvero
