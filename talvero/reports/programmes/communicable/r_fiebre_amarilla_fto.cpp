// Yellow fever: presumptive and confirmed cases of A950-A959 by age bracket, their lab
// results and treatments, into "Reporte Fiebre Amarilla", sheet "FIEBRE AMARILLA".
#include "rule_tables/r_fiebre_amarilla_fto.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

const VectorMember& r_fiebre_amarilla_fto_member() {
  static const VectorMember member = [] {
    constexpr std::string_view a = "fiebre_act";
    return VectorMember{
        "r_fiebre_amarilla_fto", a, 12, 6, "FIEBRE AMARILLA", {".XLT", ".XLTX"},
        {{2012, "Reporte Fiebre Amarilla", rule_tables::r_fiebre_amarilla_fto_name, rule_tables::r_fiebre_amarilla_fto,
          {"F8", "D7", "F10", "K46"},
          joined({cell_list(a, 1, 1, {"F19", "F20"}),
                  {cell_block(a, 3, 5, 1, 6, "F25"), cell_block(a, 6, 6, 1, 6, "F29"), cell_block(a, 7, 7, 1, 6, "F31"),
                   cell_block(a, 8, 10, 1, 6, "F34"), cell_block(a, 11, 11, 1, 6, "F39"),
                   cell_block(a, 12, 12, 1, 6, "F41")}})}}};
  }();
  return member;
}

void r_fiebre_amarilla_fto(Session& session) { run_vector_report(session, r_fiebre_amarilla_fto_member()); }

}  // namespace vok::talvero
