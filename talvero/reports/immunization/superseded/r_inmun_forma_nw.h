#pragma once
// r_inmun_forma_nw: the revision of the first-generation Form A, with its eight newborn columns. No menu entry runs it.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_forma_nw(Session& session);

}  // namespace vok::talvero
