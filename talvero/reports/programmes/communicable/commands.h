#pragma once
// The menu commands of the communicable-disease programme reports, without argument:
// "r_tbc_fto", "r_zoonosis_rabia", the seven vector-borne reports and "r_peste".

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the commands above; `session` must outlive the registry's use.
void add_communicable_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
