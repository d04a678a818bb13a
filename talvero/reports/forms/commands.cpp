/*
 * Binds each form report's menu command to its report function; the handlers hold the session by
 * reference and pass the group on unchanged.
 */
#include "talvero/reports/forms/commands.h"

#include "talvero/reports/forms/r_bucal_fto.h"
#include "talvero/reports/forms/r_form.h"

namespace vok::talvero {

void add_form_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_form", [&session](std::string_view group) { r_form(session, group); });
  commands.add("r_bucal_fto", [&session](std::string_view group) { r_bucal_fto(session, group); });
}

}  // namespace vok::talvero
