#pragma once
// The menu commands of the general reports: "r_gene11", "r_gene12", "r_gene13", "r_gene15",
// "r_gene16", "r_morb", "r_clas", "r_tran", and "r_app" and "r_gene17" (which no menu entry
// reaches), each given the variant its bar carries.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the commands above; `session` must outlive the registry's use.
void add_general_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
