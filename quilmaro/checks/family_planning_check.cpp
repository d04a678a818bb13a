/*
 * Supplies the rule-check runner with the plan for the family-planning codes: which rule tables
 * are read for each kind of rule, with which columns, and by which procedures they are judged. The
 * plan is plain data; the matching and the writing of errors are left to run_rule_check.
 */
#include "quilmaro/checks/family_planning_check.h"

#include "quilmaro/checks/rule_check.h"

namespace vok::quilmaro {
namespace {

using P = RuleProcedure;

}  // namespace

// Built on the first call and kept, so the returned reference stays valid. Kind 2 is judged
// against two tables, and the second value of each kind is false.
const RuleCheckPlan& family_planning_plan() {
  static const RuleCheckPlan plan = {
      "pf_codigos",
      "Errores_PF",
      {
          {0, false,
           {{"SSR_no_lab",
             {"cod_ant", "edad_min", "edad_max", "sx", "td", "est", "sw", "comentario"},
             {P::ESN_modulo_edad, P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::ESN_modulo_inactivo}}}},
          {1, false,
           {{"SSR_1_lab",
             {"cod_ant", "edad_min", "edad_max", "sx", "td", "est", "sw", "comentario", "lab"},
             {P::ESN_modulo_edad_1_lab, P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::ESN_modulo_inactivo,
              P::ESN_modulo_1_lab, P::ESN_modulo_mixto_1_lab}}}},
          {2, false,
           {{"SSR_2_lab",
             {"cod_ant", "sx", "td", "est", "sw", "comentario", "edad_min", "edad_max", "lab", "sig_lab"},
             {P::ESN_modulo_sexo, P::ESN_modulo_tip_dx, P::ESN_modulo_inactivo, P::ESN_modulo_2_lab_p1_Lab2,
              P::ESN_modulo_2_lab_p2_Lab1, P::ESN_modulo_2_lab_p3_Lab1_Lab2, P::ESN_modulo_2_lab_p4_Edad_Lab1_Lab2,
              P::ESN_modulo_2_lab_p5_Edad, P::ESN_modulo_2_lab_p6_Edad_Lab2, P::ESN_modulo_2_lab_p7_Edad_Lab1}},
            {"ssr_sw_2",
             {"cod_ant", "codigo", "sw", "edad_min", "edad_max", "lab", "sig_lab", "comentario"},
             {P::ESN_modulo_SW_codigo_unico1, P::ESN_modulo_SW_codigo_unico1_1, P::ESN_modulo_SW_codigo_unico2,
              P::ESN_modulo_SW_Reemplazar_lab, P::ESN_modulo_SW_Codigo_antiguo}}}},
      }};
  return plan;
}

// `found` may be null, the header's default, and is handed on as it is.
void family_planning_check(Session& session, const FoundRuleJobs* found) {
  run_rule_check(session, family_planning_plan(), found);
}

}  // namespace vok::quilmaro
