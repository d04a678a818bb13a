#include "quilmaro/checks/eye_health_check.h"

#include "quilmaro/checks/rule_check.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

using P = RuleProcedure;

// The end of stage 4: structure changes may leave ".bak" copies in the month's result folder,
// and the rule checks' scratch tables are named valid_* and Error_*; none of them is a result.
void clean_result_folder(Session& session) {
  const std::string& folder = session.state.rutacalidad;
  EliminarTemp(session, folder, "*", "bak");
  EliminarTemp(session, folder, "valid_*", "*");
  EliminarTemp(session, folder, "Error_*", "*");
}

}  // namespace

// Kinds 1 and 3 are judged only in records of eye care; only kind 0 meets the inactivity rule.
const RuleCheckPlan& eye_health_plan() {
  static const RuleCheckPlan plan = {
      "SO_codigos",
      "Errores_Ocular",
      {
          {0, false,
           {{"SO_no_lab",
             {"cod_ant", "edad_min", "edad_max", "sx", "td", "est", "sw", "comentario"},
             {P::ESN_modulo_edad, P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::ESN_modulo_inactivo}}}},
          {1, true,
           {{"SO_1_lab",
             {"cod_ant", "edad_min", "edad_max", "sx", "td", "lab"},
             {P::ESN_modulo_edad_1_lab, P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::ESN_modulo_1_lab,
              P::ESN_modulo_mixto_1_lab}}}},
          {2, false,
           {{"SO_2_lab",
             {"cod_ant", "edad_min", "edad_max", "sx", "td", "lab", "sig_lab"},
             {P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::ESN_modulo_2_lab_p1_Lab2, P::ESN_modulo_2_lab_p2_Lab1,
              P::ESN_modulo_2_lab_p3_Lab1_Lab2, P::ESN_modulo_2_lab_p4_Edad_Lab1_Lab2, P::ESN_modulo_2_lab_p5_Edad,
              P::ESN_modulo_2_lab_p6_Edad_Lab2, P::ESN_modulo_2_lab_p7_Edad_Lab1}}}},
          {3, true,
           {{"SO_Lab1_numerico",
             {"cod_ant", "edad_min", "edad_max", "sx", "td", "codigo", "sw"},
             {P::ESN_modulo_edad, P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::SO_Lab1_Numerico}}}},
      }};
  return plan;
}

void eye_health_check(Session& session, const FoundRuleJobs* found) {
  run_rule_check(session, eye_health_plan(), found);
  clean_result_folder(session);
}

}  // namespace vok::quilmaro
