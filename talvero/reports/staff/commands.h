#pragma once
// The menu commands of the staff reports: "r_prof_40b", without argument.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the command above; `session` must outlive the registry's use.
void add_staff_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
