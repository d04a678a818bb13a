#include "talvero/reports/programmes/commands.h"

#include "talvero/reports/programmes/child_health/lists/lists.h"
#include "talvero/reports/programmes/eye_health/r_ocular_fto.h"
#include "talvero/reports/programmes/life_stages/r_discapacidad.h"
#include "talvero/reports/programmes/life_stages/r_familiar_fto.h"
#include "talvero/reports/programmes/life_stages/r_mental_fto.h"
#include "talvero/reports/programmes/life_stages/r_no_trans.h"

namespace vok::talvero {

void add_programme_report_commands(menu::CommandRegistry& commands, Session& session) {
  commands.add("r_ocular_fto", [&session] { r_ocular_fto(session); });
  commands.add("r_familiar_fto", [&session] { r_familiar_fto(session); });
  commands.add("r_no_trans", [&session] { r_no_trans(session); });
  commands.add("r_mental_fto", [&session] { r_mental_fto(session); });
  commands.add("r_discapacidad", [&session] { r_discapacidad(session); });
  // The follow-up lists, which no menu entry reaches.
  commands.add("r_ninno0", [&session] { r_ninno0(session); });
  commands.add("r_ninno", [&session] { r_ninno(session); });
  commands.add("r_ninno1", [&session] { r_ninno1(session); });
  commands.add("r_ninno2", [&session] { r_ninno2(session); });
  commands.add("r_ninno3", [&session] { r_ninno3(session); });
  commands.add("r_ninno4", [&session] { r_ninno4(session); });
  commands.add("r_ninno5", [&session] { r_ninno5(session); });
}

}  // namespace vok::talvero
