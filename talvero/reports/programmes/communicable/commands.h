#pragma once
// The menu commands of the communicable-disease programme reports: "r_tbc_fto" and
// "r_zoonosis_rabia", without argument.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the commands above; `session` must outlive the registry's use.
void add_communicable_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
