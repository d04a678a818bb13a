/*
 * Ties the menu name r_ninno_fto to its report, through a handler that holds the session by
 * reference.
 */
#include "talvero/reports/programmes/child_health/commands.h"

#include "talvero/reports/programmes/child_health/r_ninno_fto.h"

namespace vok::talvero {

void add_child_health_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_ninno_fto", [&session] { r_ninno_fto(session); });
}

}  // namespace vok::talvero
