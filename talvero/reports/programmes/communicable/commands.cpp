#include "talvero/reports/programmes/communicable/commands.h"

#include "talvero/reports/programmes/communicable/r_tbc_fto.h"
#include "talvero/reports/programmes/communicable/r_zoonosis_rabia.h"

namespace vok::talvero {

void add_communicable_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_tbc_fto", [&session] { r_tbc_fto(session); });
  commands.add("r_zoonosis_rabia", [&session] { r_zoonosis_rabia(session); });
}

}  // namespace vok::talvero
