#pragma once
// The report commands of talvero under their module names, for the menu and the headless
// driver alike: each takes the argument the menu passes (a variant or a report code).

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Adds every report that is built. `session` must outlive the registry's use.
void add_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
