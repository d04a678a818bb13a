/*
 * Passes true for `revision`, which gives the shared register its wider filter and newborn
 * columns.
 */
#include "talvero/reports/immunization/superseded/r_inmun_forma_nw.h"

#include "talvero/reports/immunization/superseded/first_generation_register.h"

namespace vok::talvero {

void r_inmun_forma_nw(Session& session) { run_first_generation_register(session, true); }

}  // namespace vok::talvero
