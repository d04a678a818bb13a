#pragma once
// The menu commands of the immunization reports: "r_inmun_fto", "r_inmun_ve_fto", "r_inmun_fto_b1_b2",
// "r_inmun_fto_b1_b2_reshab", "r_inmun_ve_b1_b2" and "r_inmun_fto_b1_b2_reshab_ve", without argument;
// and the superseded forms "r_inmun_fto_b2", "r_inmun_fto_b1_reshab", "r_inmun_fto_b3",
// "r_inmun_ve_fto_b3", "r_inmun_formb_old", "r_inmun_forma_old", "r_inmun_forma_nw",
// "r_inmun_fto_a1", "r_inmun_fto_a2" and "r_inmun_fto_a3", which no menu entry names.

#include "talvero/menu/command_registry.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Registers the commands above; `session` must outlive the registry's use.
void add_immunization_report_commands(menu::CommandRegistry& commands, Session& session);

}  // namespace vok::talvero
