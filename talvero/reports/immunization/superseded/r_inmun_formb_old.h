#pragma once
// r_inmun_formb_old: the first-generation consolidated Form B of children's vaccinations, one
// row per sub-unit of the scope with the 64 first-generation counters, built cell by cell in a
// new workbook. No menu entry runs it.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_formb_old(Session& session);

}  // namespace vok::talvero
