/*
 * Binds each menu command name of the general reports to a function that runs the report on the
 * shared session. The lambdas hold the session by reference and pass on the argument the menu
 * supplies, so a report reads the session's state when it is run, not when it is registered.
 */
#include "talvero/reports/general/commands.h"

#include "talvero/reports/general/r_app.h"
#include "talvero/reports/general/r_clas.h"
#include "talvero/reports/general/r_gene11.h"
#include "talvero/reports/general/r_gene12.h"
#include "talvero/reports/general/r_gene13.h"
#include "talvero/reports/general/r_gene15.h"
#include "talvero/reports/general/r_gene16.h"
#include "talvero/reports/general/r_gene17.h"
#include "talvero/reports/general/r_morb.h"
#include "talvero/reports/general/r_tran.h"

namespace vok::talvero {

void add_general_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_gene11", [&session](std::string_view variant) { r_gene11(session, variant); }, r_gene11_variant);
  commands.add("r_gene12", [&session](std::string_view variant) { r_gene12(session, variant); }, r_gene12_variant);
  commands.add("r_gene13", [&session](std::string_view variant) { r_gene13(session, variant); }, r_gene13_variant);
  // Registered without the third argument that the other commands taking a variant pass.
  commands.add("r_gene15", [&session](std::string_view variant) { r_gene15(session, variant); });
  commands.add("r_gene16", [&session](std::string_view variant) { r_gene16(session, variant); }, r_gene16_variant);
  commands.add("r_gene17", [&session](std::string_view variant) { r_gene17(session, variant); }, r_gene17_variant);
  commands.add("r_app", [&session](std::string_view variant) { r_app(session, variant); }, r_app_variant);
  commands.add("r_morb", [&session](std::string_view creporte) { r_morb(session, creporte); }, r_morb_variant);
  commands.add("r_clas", [&session](std::string_view cclase) { r_clas(session, cclase); }, r_clas_variant);
  // The one command here whose function takes no argument, so its lambda has no parameter to
  // forward.
  commands.add("r_tran", [&session] { r_tran(session); });
}

}  // namespace vok::talvero
