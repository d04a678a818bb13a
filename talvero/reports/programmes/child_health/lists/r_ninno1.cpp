// r_ninno1: the follow-up list of children of one year (encoded age 101), 43 event columns.

#include "rule_tables/r_ninno1.h"
#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {
namespace {

// Rows 6 to 9 from column E (sheet E to AU).
const std::vector<HeaderCells>& one_year_header() {
  // The entries go block by block, and a column's place ties it to its rule target: K (11) is
  // col07 and AU (47) is col43. Each of the six doses in T to AE takes two columns, so T8:U8 is
  // one merged caption over I° (col16) and II° (col17). T9:AE9 and AF9:AQ9 span 12 cells each and
  // need exactly 12 captions.
  static const std::vector<HeaderCells> cells = {
      {"E6:J6", {"I. CONTROL DE CRECIMIENTO Y DESARROLLO"}},
      {"E7:J8", {"CONTROLES"}},
      {"E9:J9", {"1°", "2°", "3°", "4°", "5°", "6°"}},
      {"K6:L6", {"II. TAMIZAJE"}},
      {"K7:K8", {"Descarte de Anemia"}},
      {"L7:L8", {"Descarte de Parasitosis"}},
      {"K9:L9", {"1°", "1°"}},
      {"M6:AE6", {"III. ADMINISTRACIÓN DE MICRONUTRIENTES"}},
      {"M7:Q8", {"Suplemento de Hierro"}},
      {"M9:Q9", {"1ER.FRASCO", "2DO.FRASCO", "3ER.FRASCO", "4TO.FRASCO", "5TO.FRASCO"}},
      {"R7:S8", {"Vitamina A"}},
      {"R9:S9", {"INICIO", "TERMINO"}},
      {"T7:AE7", {"Suplemento Con Micronutriente"}},
      {"T8:U8", {"1RA.DOSIS"}},
      {"V8:W8", {"2DA.DOSIS"}},
      {"X8:Y8", {"3RA.DOSIS"}},
      {"Z8:AA8", {"4TA.DOSIS"}},
      {"AB8:AC8", {"5TA.DOSIS"}},
      {"AD8:AE8", {"6TA.DOSIS"}},
      {"T9:AE9", {"I°", "II°", "I°", "II°", "I°", "II°", "I°", "II°", "I°", "II°", "I°", "II°"}},
      {"AF6:AR6", {"V. EVALUACION DE ESTADO NUTRICIONAL"}},
      {"AF7:AI7", {"Deficit: Ganancia Inadecuada de Peso/Talla"}},
      {"AJ7:AK7", {"Exceso"}},
      {"AL7:AM7", {"Desnutricion Aguda"}},
      {"AN7:AO7", {"Desnutricion Cronica"}},
      {"AP7:AQ7", {"Obeso"}},
      {"AR7:AR9", {"Normal"}},
      {"AF8:AG8", {"DX"}},
      {"AH8:AI8", {"Rec"}},
      {"AJ8:AK8", {"SobrePeso"}},
      {"AL8:AQ8", {"DX", "Rec", "DX", "Rec", "DX", "Rec"}},
      {"AF9:AQ9", {"P", "T", "P", "T", "Dx", "Rec", "P/T", "P/T", "T/E", "T/E", "P/T", "P/T"}},
      {"AS6:AU6", {"VI. EVALUACION DE DESARROLLO"}},
      {"AS7:AT8", {"Trastorno/Retraso del Desarrollo"}},
      {"AS9:AT9", {"DX", "Rec"}},
      {"AU7:AU9", {"Normal"}},
  };
  return cells;
}

}  // namespace

const ChildList& r_ninno1_list() {
  // Both ends of `ages` are included, so 101 to 101 admits that single encoded age. The list keeps
  // only the address of the header, which must therefore be the static block and not a local copy.
  static const ChildList list{
      .module = "r_ninno1",
      .ctitulo1 = "CRED: UN AÑO",
      .ages = std::pair<int64_t, int64_t>{101, 101},
      .rules_name = rule_tables::r_ninno1_name,
      .rules_text = rule_tables::r_ninno1,
      .header = &one_year_header(),
  };
  return list;
}

}  // namespace child_lists

// Title, ages, rules and header travel together in the list, so that this entry differs from those
// of the other ages only in the list it passes.
void r_ninno1(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno1_list()); }

}  // namespace vok::talvero
