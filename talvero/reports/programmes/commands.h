#pragma once
// The menu commands of the programme reports: "r_bucal_ppr", without argument.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the commands above; `session` must outlive the registry's use.
void add_programme_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
