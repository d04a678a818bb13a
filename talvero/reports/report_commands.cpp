/*
 * Gathers the report commands by passing one registry and one session through eight registration
 * functions, one per command family. It adds no command of its own, so a new family becomes
 * reachable here only once its header is included and its function is called below. The session is
 * passed on by reference.
 */
#include "talvero/reports/report_commands.h"

#include "talvero/reconciliation/commands.h"
#include "talvero/reports/forms/commands.h"
#include "talvero/reports/general/commands.h"
#include "talvero/reports/programmes/commands.h"
#include "talvero/reports/immunization/commands.h"
#include "talvero/reports/programmes/child_health/commands.h"
#include "talvero/reports/programmes/communicable/commands.h"
#include "talvero/reports/staff/commands.h"

namespace vok::talvero {

void add_report_commands(menu::CommandRegistry& commands, Session& session) {
  add_general_report_commands(commands, session);
  add_form_report_commands(commands, session);
  add_staff_report_commands(commands, session);
  add_programme_report_commands(commands, session);
  add_immunization_report_commands(commands, session);
  add_child_health_report_commands(commands, session);
  add_communicable_report_commands(commands, session);
  add_reconciliation_commands(commands, session);
}

}  // namespace vok::talvero
