// Leishmaniasis: presumptive, confirmed and repeat cases of B550-B559 by their tests, the
// confirmed cases by test and age bracket, Y4182, the treatments and the treatment amount,
// into "Reporte_Leishmaniasis", sheet "Hoja1".
#include "rule_tables/r_leishmaniasis_fto.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"

namespace vok::talvero {

const VectorMember& r_leishmaniasis_fto_member() {
  static const VectorMember member = [] {
    constexpr std::string_view a = "leish_act";
    return VectorMember{
        "r_leishmaniasis_fto", a, 26, 6, "Hoja1", {".XLT", ".XLTX"},
        {{2012, "Reporte_Leishmaniasis", rule_tables::r_leishmaniasis_fto_name, rule_tables::r_leishmaniasis_fto,
          {"C7", "C5", "C8", "N66"},
          joined({cell_list(a, 1, 1, {"C12", "C14", "C15", "C16", "C17", "C19", "C20", "C21", "C22"}),
                  cell_list(a, 10, 1, {"I13", "I14", "I15", "I16", "I17"}),
                  {cell_block(a, 15, 18, 1, 6, "C28"), cell_block(a, 19, 22, 1, 6, "C33"),
                   cell_block(a, 23, 23, 1, 6, "C38")},
                  cell_list(a, 24, 1, {"C50", "C52", "C53"})})}}};
  }();
  return member;
}

void r_leishmaniasis_fto(Session& session) { run_vector_report(session, r_leishmaniasis_fto_member()); }

}  // namespace vok::talvero
