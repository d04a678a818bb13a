#pragma once
// The programme reports' menu commands.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void add_programme_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
