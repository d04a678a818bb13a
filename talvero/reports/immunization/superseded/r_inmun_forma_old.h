#pragma once
// r_inmun_forma_old: the first-generation Form A of children's vaccinations: a date per dose and person. No menu entry runs it.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_forma_old(Session& session);

}  // namespace vok::talvero
