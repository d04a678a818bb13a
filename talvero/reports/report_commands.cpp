#include "talvero/reports/report_commands.h"

#include "talvero/reports/forms/r_bucal_fto.h"
#include "talvero/reports/forms/r_form.h"
#include "talvero/reports/general/r_gene11.h"
#include "talvero/reports/general/r_gene12.h"
#include "talvero/reports/staff/r_prof_40b.h"

namespace vok::talvero {

void add_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_gene11", [&session](std::string_view variant) { r_gene11(session, variant); });
  commands.add("r_gene12", [&session](std::string_view variant) { r_gene12(session, variant); });
  commands.add("r_form", [&session](std::string_view group) { r_form(session, group); });
  commands.add("r_prof_40b", [&session] { r_prof_40b(session); });
  commands.add("r_bucal_fto", [&session](std::string_view group) { r_bucal_fto(session, group); });
}

}  // namespace vok::talvero
