// Bartonellosis: presumptive and confirmed cases of A440-A449 by age bracket, their lab
// results and treatments, and Y4183, into "Reporte Bartonelosis", sheet "BARTONELOSIS".
#include "rule_tables/r_bartonelosis_fto.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

const VectorMember& r_bartonelosis_fto_member() {
  static const VectorMember member = [] {
    constexpr std::string_view a = "bartonelosis_act";
    return VectorMember{
        "r_bartonelosis_fto", a, 16, 6, "BARTONELOSIS", {".XLT", ".XLTX"},
        {{2012, "Reporte Bartonelosis", rule_tables::r_bartonelosis_fto_name, rule_tables::r_bartonelosis_fto,
          {"F8", "D7", "F10", "K48"},
          joined({cell_list(a, 1, 1, {"F19", "F20"}),
                  {cell_block(a, 3, 6, 1, 6, "F25"), cell_block(a, 7, 7, 1, 6, "F30"), cell_block(a, 8, 8, 1, 6, "F32"),
                   cell_block(a, 9, 12, 1, 6, "F35"), cell_block(a, 13, 13, 1, 6, "F41"),
                   cell_block(a, 14, 14, 1, 6, "F43"), cell_block(a, 15, 15, 1, 6, "F45")}})}}};
  }();
  return member;
}

void r_bartonelosis_fto(Session& session) { run_vector_report(session, r_bartonelosis_fto_member()); }

}  // namespace vok::talvero
