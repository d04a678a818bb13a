/*
 * Makes the communicable-disease reports callable by name. Each entry stores a closure over the
 * caller's session and starts its report only when the command is invoked.
 */
#include "talvero/reports/programmes/communicable/commands.h"

#include "talvero/reports/programmes/communicable/r_peste.h"
#include "talvero/reports/programmes/communicable/r_tbc_fto.h"
#include "talvero/reports/programmes/communicable/r_zoonosis_rabia.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

void add_communicable_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_tbc_fto", [&session] { r_tbc_fto(session); });
  commands.add("r_zoonosis_rabia", [&session] { r_zoonosis_rabia(session); });
  // The vector-borne reports start here and end with r_chagas_fto. They share a runner:
  // r_dengue_fto, for one, only passes its static description to run_vector_report, so a change of
  // layout belongs in that description and not here.
  commands.add("r_malaria_fto", [&session] { r_malaria_fto(session); });
  commands.add("r_leishmaniasis_fto", [&session] { r_leishmaniasis_fto(session); });
  commands.add("r_bartonelosis_fto", [&session] { r_bartonelosis_fto(session); });
  commands.add("r_dengue_fto", [&session] { r_dengue_fto(session); });
  commands.add("r_chikungunya_fto", [&session] { r_chikungunya_fto(session); });
  commands.add("r_fiebre_amarilla_fto", [&session] { r_fiebre_amarilla_fto(session); });
  commands.add("r_chagas_fto", [&session] { r_chagas_fto(session); });
  // No menu entry reaches the plague report; the driver runs it by its name.
  commands.add("r_peste", [&session] { r_peste(session); });
}

}  // namespace vok::talvero
