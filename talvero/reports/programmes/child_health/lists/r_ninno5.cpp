// r_ninno5: the follow-up list of children of five to eleven years (encoded age 105 to
// 111), 6 event columns.

#include "rule_tables/r_ninno5.h"
#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {
namespace {

// Rows 6 to 9 from column E (sheet E to J).
const std::vector<HeaderCells>& five_to_eleven_header() {
  static const std::vector<HeaderCells> cells = {
      {"E6:E8", {"I. CRED"}},
      {"E9", {"1°"}},
      {"F6:G6", {"II. TAMIZAJE"}},
      {"F7:F9", {"Descarte de Anemia"}, true},
      {"G7:G9", {"Descarte de Parasitosis"}, true},
      {"H6:J6", {"V. EVALUACION DE ESTADO NUTRICIONAL"}},
      {"H7:I7", {"Obeso"}},
      {"H8:I8", {"DX", "Rec"}},
      {"H9:I9", {"IMC", "IMC"}},
      {"J7:J9", {"Normal"}},
  };
  return cells;
}

}  // namespace

const ChildList& r_ninno5_list() {
  static const ChildList list{
      .module = "r_ninno5",
      .ctitulo1 = "CRED: CINCO A ONCE AÑOS",
      .ages = std::pair<int64_t, int64_t>{105, 111},
      .rules_name = rule_tables::r_ninno5_name,
      .rules_text = rule_tables::r_ninno5,
      .header = &five_to_eleven_header(),
  };
  return list;
}

}  // namespace child_lists

void r_ninno5(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno5_list()); }

}  // namespace vok::talvero
