/*
 * Passes false for `revision`, which keeps the shared register to period and scope alone.
 */
#include "talvero/reports/immunization/superseded/r_inmun_forma_old.h"

#include "talvero/reports/immunization/superseded/first_generation_register.h"

namespace vok::talvero {

void r_inmun_forma_old(Session& session) { run_first_generation_register(session, false); }

}  // namespace vok::talvero
