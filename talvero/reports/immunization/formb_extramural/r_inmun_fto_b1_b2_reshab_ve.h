#pragma once
// The extramural Form B report by usual residence: the residence edition's rows and
// template, titled "VACUNACIÓN EXTRAMURAL" in O7, counted by the extramural rules; periods
// ending in 2017 or later.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_b1_b2_reshab_ve(Session& session);

}  // namespace vok::talvero
