// Chagas disease: presumptive, confirmed and repeat cases of B570-B579 by age bracket, their
// lab results and treatments, and Y4181, into "Reporte Chagas", sheet "CHAGAS".
#include "rule_tables/r_chagas_fto.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

const VectorMember& r_chagas_fto_member() {
  static const VectorMember member = [] {
    constexpr std::string_view a = "chagas_act";
    return VectorMember{
        "r_chagas_fto", a, 22, 6, "CHAGAS", {".XLT", ".XLTX"},
        {{2012, "Reporte Chagas", rule_tables::r_chagas_fto_name, rule_tables::r_chagas_fto,
          {"F8", "D7", "F10", "K61"},
          joined({cell_list(a, 1, 1, {"F19", "F20"}),
                  {cell_block(a, 3, 5, 1, 6, "F25"), cell_block(a, 6, 8, 1, 6, "F30"), cell_block(a, 9, 11, 1, 6, "F35"),
                   cell_block(a, 12, 14, 1, 6, "F40"), cell_block(a, 15, 15, 1, 6, "F44"),
                   cell_block(a, 16, 18, 1, 6, "F47"), cell_block(a, 19, 21, 1, 6, "F52"),
                   cell_block(a, 22, 22, 1, 6, "F56")}})}}};
  }();
  return member;
}

void r_chagas_fto(Session& session) { run_vector_report(session, r_chagas_fto_member()); }

}  // namespace vok::talvero
