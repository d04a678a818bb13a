#include "talvero/reports/programmes/commands.h"

#include "talvero/reports/programmes/eye_health/r_ocular_fto.h"
#include "talvero/reports/programmes/life_stages/r_familiar_fto.h"

namespace vok::talvero {

void add_programme_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_ocular_fto", [&session] { r_ocular_fto(session); });
  commands.add("r_familiar_fto", [&session] { r_familiar_fto(session); });
}

}  // namespace vok::talvero
