/*
 * Connects the command names of the immunization reports to the functions that run them. Each
 * entry is a small callable without arguments that passes the session on, so a report reads the
 * session's state as it is when the command runs, not as it was at registration. Nothing is run
 * here.
 */
#include "talvero/reports/immunization/commands.h"

#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"
#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2_reshab.h"
#include "talvero/reports/immunization/formb_extramural/r_inmun_fto_b1_b2_reshab_ve.h"
#include "talvero/reports/immunization/formb_extramural/r_inmun_ve_b1_b2.h"
#include "talvero/reports/immunization/r_inmun_fto.h"
#include "talvero/reports/immunization/r_inmun_fto_a1_a2.h"
#include "talvero/reports/immunization/r_inmun_seguimiento_fto.h"
#include "talvero/reports/immunization/r_inmun_ve_fto.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b1_reshab.h"
#include "talvero/reports/immunization/superseded/r_inmun_forma_nw.h"
#include "talvero/reports/immunization/superseded/r_inmun_forma_old.h"
#include "talvero/reports/immunization/superseded/r_inmun_formb_old.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a1.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a2.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a3.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b2.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b3.h"
#include "talvero/reports/immunization/superseded/r_inmun_ve_fto_b3.h"

namespace vok::talvero {

// The callables hold a reference to the session, not a copy, which is why it has to outlive them.
void add_immunization_report_commands(menu::CommandRegistry& commands, Session& session) {
  // The string is the key under which the command is known, so renaming a function leaves the menu
  // working only as long as its string stays the same.
  commands.add("r_inmun_fto", [&session] { r_inmun_fto(session); });
  commands.add("r_inmun_ve_fto", [&session] { r_inmun_ve_fto(session); });
  commands.add("r_inmun_fto_b1_b2", [&session] { r_inmun_fto_b1_b2(session); });
  commands.add("r_inmun_fto_a1_a2", [&session] { r_inmun_fto_a1_a2(session); });
  commands.add("r_inmun_seguimiento_fto", [&session] { r_inmun_seguimiento_fto(session); });
  commands.add("r_inmun_fto_b1_b2_reshab", [&session] { r_inmun_fto_b1_b2_reshab(session); });
  commands.add("r_inmun_ve_b1_b2", [&session] { r_inmun_ve_b1_b2(session); });
  commands.add("r_inmun_fto_b1_b2_reshab_ve", [&session] { r_inmun_fto_b1_b2_reshab_ve(session); });
  // The superseded forms, which no menu entry names.
  commands.add("r_inmun_fto_b2", [&session] { r_inmun_fto_b2(session); });
  commands.add("r_inmun_fto_b1_reshab", [&session] { r_inmun_fto_b1_reshab(session); });
  commands.add("r_inmun_fto_b3", [&session] { r_inmun_fto_b3(session); });
  commands.add("r_inmun_ve_fto_b3", [&session] { r_inmun_ve_fto_b3(session); });
  commands.add("r_inmun_formb_old", [&session] { r_inmun_formb_old(session); });
  commands.add("r_inmun_forma_old", [&session] { r_inmun_forma_old(session); });
  commands.add("r_inmun_forma_nw", [&session] { r_inmun_forma_nw(session); });
  commands.add("r_inmun_fto_a1", [&session] { r_inmun_fto_a1(session); });
  commands.add("r_inmun_fto_a2", [&session] { r_inmun_fto_a2(session); });
  commands.add("r_inmun_fto_a3", [&session] { r_inmun_fto_a3(session); });
}

}  // namespace vok::talvero
