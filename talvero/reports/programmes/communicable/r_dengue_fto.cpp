// Dengue: presumptive and confirmed cases of A970-A972 by age bracket, the serotype found by
// PCR and the lab results, into "Reporte_Dengue", sheet "Hoja1".
#include "rule_tables/r_dengue_fto.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

const VectorMember& r_dengue_fto_member() {
  static const VectorMember member = [] {
    constexpr std::string_view a = "dengue_act";
    return VectorMember{
        "r_dengue_fto", a, 12, 6, "Hoja1", {".XLT", ".XLTX"},
        {{2012, "Reporte_Dengue", rule_tables::r_dengue_fto_name, rule_tables::r_dengue_fto,
          {"E8", "E9", "E11", "O51"},
          joined({cell_list(a, 1, 1, {"G24", "G25"}),
                  {cell_block(a, 3, 5, 1, 6, "G30"), cell_block(a, 6, 8, 1, 6, "G34"), cell_block(a, 9, 9, 1, 6, "G38"),
                   cell_block(a, 10, 10, 1, 1, "G43"), cell_block(a, 10, 10, 2, 2, "I43"),
                   cell_block(a, 10, 10, 3, 3, "K43"), cell_block(a, 10, 10, 4, 4, "M43")},
                  cell_list(a, 11, 1, {"G45", "G47"})})}}};
  }();
  return member;
}

void r_dengue_fto(Session& session) { run_vector_report(session, r_dengue_fto_member()); }

}  // namespace vok::talvero
