#pragma once
// The menu command of the child-health format: "r_ninno_fto", without argument.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the command above; `session` must outlive the registry's use.
void add_child_health_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
