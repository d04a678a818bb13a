#pragma once
// The extramural analytic immunization report: the regular report's counters, cells and
// templates, counted with the extramural rules of the era (the D-form doses, a group only as
// a marker beside a "DU " dose), with "VACUNACIÓN EXTRAMURAL" in I3.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_ve_fto(Session& session);

}  // namespace vok::talvero
