// r_ninno3: the follow-up list of children of three years (encoded age 103), 24 event
// columns; r_ninno4 takes its rules and header block.

#include "rule_tables/r_ninno3.h"
#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {
namespace {

// Rows 6 to 9 from column E (sheet E to AB).
const std::vector<HeaderCells>& three_year_header() {
  // A range with one text, such as E7:H8, puts one caption over the whole block, while M9:X9 lists
  // twelve texts for the twelve columns M to X, so a text added or dropped there must keep the
  // count equal to the columns.
  static const std::vector<HeaderCells> cells = {
      {"E6:H6", {"I. CONTROL DE CRECIMIENTO Y DESARROLLO"}},
      {"E7:H8", {"CONTROLES"}},
      {"E9:H9", {"1°", "2°", "3°", "4°"}},
      {"I6:J6", {"II. TAMIZAJE"}},
      {"I7:I8", {"Descarte de Anemia"}},
      {"J7:J8", {"Descarte de Parasitosis"}},
      {"I9:J9", {"2°", "2°"}},
      {"K6:L6", {"III. ADMINISTRACIÓN DE MICRONUTRIENTES"}},
      {"K7:L8", {"Suplemento de Hierro"}},
      {"K9:L9", {"INICIO", "TERMINO"}},
      {"M6:Y6", {"V. EVALUACION DE ESTADO NUTRICIONAL"}},
      {"M7:P7", {"Deficit: Ganancia Inadecuada de Peso/Talla"}},
      {"Q7:R7", {"Exceso"}},
      {"S7:T7", {"Desnutricion Aguda"}},
      {"U7:V7", {"Desnutricion Cronica"}},
      {"W7:X7", {"Obeso"}},
      {"Y7:Y9", {"Normal"}},
      {"M8:N8", {"DX"}},
      {"O8:P8", {"Rec"}},
      {"Q8:R8", {"SobrePeso"}},
      {"S8:X8", {"DX", "Rec", "DX", "Rec", "DX", "Rec"}},
      {"M9:X9", {"P", "T", "P", "T", "Dx", "Rec", "P/T", "P/T", "T/E", "T/E", "P/T", "P/T"}},
      {"Z6:AB6", {"VI. EVALUACION DE DESARROLLO"}},
      {"Z7:AA8", {"Trastorno/Retraso del Desarrollo"}},
      {"Z9:AA9", {"DX", "Rec"}},
      {"AB7:AB9", {"Normal"}},
  };
  // The vector is static because the list keeps its address in .header; a local one would leave
  // that pointer dangling.
  return cells;
}

}  // namespace

const ChildList& r_ninno3_list() {
  // Built on the first call and shared afterwards. r_ninno4_list copies this object and replaces
  // only module, title and ages, so a change to the rules or header here also changes the
  // four-year list. Both ends of ages are 103, which makes the range a single encoded age.
  static const ChildList list{
      .module = "r_ninno3",
      .ctitulo1 = "CRED: TRES AÑOS",
      .ages = std::pair<int64_t, int64_t>{103, 103},
      .rules_name = rule_tables::r_ninno3_name,
      .rules_text = rule_tables::r_ninno3,
      .header = &three_year_header(),
  };
  return list;
}

}  // namespace child_lists

void r_ninno3(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno3_list()); }

}  // namespace vok::talvero
