#pragma once
// The reconciliation's commands, as the menu and the headless driver run them.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void add_reconciliation_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
