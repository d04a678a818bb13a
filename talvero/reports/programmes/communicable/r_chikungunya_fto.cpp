// Chikungunya: presumptive cases of A920, and the cases by phase, lab result and treatment
// by age bracket, into "Reporte Chikungunya", sheet "CHIKUNGUNYA".
#include "rule_tables/r_chikungunya_fto.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

const VectorMember& r_chikungunya_fto_member() {
  static const VectorMember member = [] {
    constexpr std::string_view a = "chikungunya_act";
    return VectorMember{
        "r_chikungunya_fto", a, 11, 6, "CHIKUNGUNYA", {".XLT", ".XLTX"},
        {{2012, "Reporte Chikungunya", rule_tables::r_chikungunya_fto_name, rule_tables::r_chikungunya_fto,
          {"F8", "D7", "F10", "K45"},
          joined({cell_list(a, 1, 1, {"F19", "F20"}),
                  {cell_block(a, 3, 6, 1, 6, "F25"), cell_block(a, 7, 7, 1, 6, "F30"), cell_block(a, 8, 8, 1, 6, "F32"),
                   cell_block(a, 9, 9, 1, 6, "F34"), cell_block(a, 10, 10, 1, 6, "F37"),
                   cell_block(a, 11, 11, 1, 6, "F39")}})}}};
  }();
  return member;
}

void r_chikungunya_fto(Session& session) { run_vector_report(session, r_chikungunya_fto_member()); }

}  // namespace vok::talvero
