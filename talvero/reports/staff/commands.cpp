/*
 * Registers the two staff reports as lambdas that hold the session by reference; r_prof passes its
 * variant on, r_prof_40b takes none.
 */
#include "talvero/reports/staff/commands.h"

#include "talvero/reports/staff/r_prof.h"
#include "talvero/reports/staff/r_prof_40b.h"

namespace vok::talvero {

void add_staff_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_prof", [&session](std::string_view variant) { r_prof(session, variant); });
  commands.add("r_prof_40b", [&session] { r_prof_40b(session); });
}

}  // namespace vok::talvero
