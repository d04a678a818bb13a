#include "talvero/reports/immunization/commands.h"

#include "talvero/reports/immunization/r_inmun_fto.h"
#include "talvero/reports/immunization/r_inmun_ve_fto.h"

namespace vok::talvero {

void add_immunization_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_inmun_fto", [&session] { r_inmun_fto(session); });
  commands.add("r_inmun_ve_fto", [&session] { r_inmun_ve_fto(session); });
}

}  // namespace vok::talvero
