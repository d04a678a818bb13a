/*
 * Registers r_inmun_fto_b1_b2_n as a command without argument, bound to `session`, which must
 * outlive the registry's use.
 */
#include "talvero/reconciliation/commands.h"

#include "talvero/reconciliation/r_inmun_fto_b1_b2_n.h"

namespace vok::talvero {

void add_reconciliation_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_inmun_fto_b1_b2_n", [&session] { r_inmun_fto_b1_b2_n(session); });
}

}  // namespace vok::talvero
