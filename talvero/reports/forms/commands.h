#pragma once
// The menu commands of the form reports: "r_form" and "r_bucal_fto", each given the report
// group its bar carries.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the commands above; `session` must outlive the registry's use.
void add_form_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
