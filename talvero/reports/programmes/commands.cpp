#include "talvero/reports/programmes/commands.h"

#include "talvero/reports/programmes/oral_health/r_bucal_ppr.h"

namespace vok::talvero {

void add_programme_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_bucal_ppr", [&session] { r_bucal_ppr(session); });
}

}  // namespace vok::talvero
