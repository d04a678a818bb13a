#pragma once
// The report commands of talvero under their module names, for the menu and the headless
// driver alike: each takes the argument the menu passes (a variant or a report code).
// Every report family registers its own (<family>/commands.h). The single-code report
// "especifico" is not among them: the desktop opens its dialog under that name, and the
// driver runs it with the dialog's code as the argument.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Adds the commands of every report family that is built. `session` must outlive the
// registry's use.
void add_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
