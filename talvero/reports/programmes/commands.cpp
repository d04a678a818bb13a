/*
 * Binds the names of the programme reports to the functions that run them. Registering runs
 * nothing: each entry is a small closure that calls its report with the shared session when the
 * command is invoked. The reports therefore see the session's settings as they stand at that
 * moment, not as they were at registration.
 */
#include "talvero/reports/programmes/commands.h"

#include "talvero/reports/programmes/child_health/lists/lists.h"
#include "talvero/reports/programmes/eye_health/r_ocular_fto.h"
#include "talvero/reports/programmes/hiv/r_vih_fto.h"
#include "talvero/reports/programmes/health_promotion/r_bralto_fto.h"
#include "talvero/reports/programmes/life_stages/r_adolescente.h"
#include "talvero/reports/programmes/life_stages/r_adulto_mayor_fto.h"
#include "talvero/reports/programmes/life_stages/r_capita.h"
#include "talvero/reports/programmes/life_stages/r_discapacidad.h"
#include "talvero/reports/programmes/life_stages/r_escolar_fto.h"
#include "talvero/reports/programmes/life_stages/r_familiar_fto.h"
#include "talvero/reports/programmes/life_stages/r_joven_fto.h"
#include "talvero/reports/programmes/life_stages/r_medicina_alternativa.h"
#include "talvero/reports/programmes/life_stages/r_mental_fto.h"
#include "talvero/reports/programmes/life_stages/r_no_trans.h"
#include "talvero/reports/programmes/life_stages/r_nutricion_fto.h"
#include "talvero/reports/programmes/oral_health/r_bucal_ppr.h"
#include "talvero/reports/programmes/sexual_reproductive/r_matern_fto.h"
#include "talvero/reports/programmes/sexual_reproductive/r_parto_fto.h"
#include "talvero/reports/programmes/sexual_reproductive/r_planif_fto.h"

namespace vok::talvero {

// The closures hold the session by reference, so it must outlive every use of the registry. The
// registry is only added to, which lets other groups of commands be registered in it as well.
void add_programme_report_commands(menu::CommandRegistry& commands, Session& session) {
  // The text is the key by which a command is found and the compiler cannot compare it with the
  // function called, so a renamed report needs both changed together.
  commands.add("r_bucal_ppr", [&session] { r_bucal_ppr(session); });
  commands.add("r_ocular_fto", [&session] { r_ocular_fto(session); });
  commands.add("r_familiar_fto", [&session] { r_familiar_fto(session); });
  commands.add("r_planif_fto", [&session] { r_planif_fto(session); });
  commands.add("r_matern_fto", [&session] { r_matern_fto(session); });
  commands.add("r_parto_fto", [&session] { r_parto_fto(session); });
  commands.add("r_escolar_fto", [&session] { r_escolar_fto(session); });
  commands.add("r_medicina_alternativa", [&session] { r_medicina_alternativa(session); });
  commands.add("r_capita", [&session] { r_capita(session); });
  commands.add("r_adolescente", [&session] { r_adolescente(session); });
  commands.add("r_joven_fto", [&session] { r_joven_fto(session); });
  commands.add("r_nutricion_fto", [&session] { r_nutricion_fto(session); });
  commands.add("r_adulto_mayor_fto", [&session] { r_adulto_mayor_fto(session); });
  commands.add("r_no_trans", [&session] { r_no_trans(session); });
  commands.add("r_mental_fto", [&session] { r_mental_fto(session); });
  commands.add("r_discapacidad", [&session] { r_discapacidad(session); });
  commands.add("r_vih_fto", [&session] { r_vih_fto(session); });
  commands.add("r_bralto_fto", [&session] { r_bralto_fto(session); });
  // The follow-up lists, which no menu entry reaches.
  commands.add("r_ninno0", [&session] { r_ninno0(session); });
  // A list of its own, distinct from r_ninno0 above despite the near-identical name.
  commands.add("r_ninno", [&session] { r_ninno(session); });
  commands.add("r_ninno1", [&session] { r_ninno1(session); });
  commands.add("r_ninno2", [&session] { r_ninno2(session); });
  // This list and the next two share run_child_list and differ in the ChildList they pass: encoded
  // ages 103, 104, and 105 to 111.
  commands.add("r_ninno3", [&session] { r_ninno3(session); });
  commands.add("r_ninno4", [&session] { r_ninno4(session); });
  commands.add("r_ninno5", [&session] { r_ninno5(session); });
}

}  // namespace vok::talvero
