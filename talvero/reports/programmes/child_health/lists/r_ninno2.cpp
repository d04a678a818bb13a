// r_ninno2: the follow-up list of children of two years (encoded age 102), 41 event
// columns: the one-year list without its fifth and sixth growth check.

#include "rule_tables/r_ninno2.h"
#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {
namespace {

// Rows 6 to 9 from column E (sheet E to AS).
const std::vector<HeaderCells>& two_year_header() {
  static const std::vector<HeaderCells> cells = {
      {"E6:H6", {"I. CONTROL DE CRECIMIENTO Y DESARROLLO"}},
      {"E7:H8", {"CONTROLES"}},
      {"E9:H9", {"1°", "2°", "3°", "4°"}},
      {"I6:J6", {"II. TAMIZAJE"}},
      {"I7:I8", {"Descarte de Anemia"}},
      {"J7:J8", {"Descarte de Parasitosis"}},
      {"I9:J9", {"2°", "2°"}},
      {"K6:AC6", {"III. ADMINISTRACIÓN DE MICRONUTRIENTES"}},
      {"K7:O8", {"Suplemento de Hierro"}},
      {"K9:O9", {"1ER.FRASCO", "2DO.FRASCO", "3ER.FRASCO", "4TO.FRASCO", "5TO.FRASCO"}},
      {"P7:Q8", {"Vitamina A"}},
      {"P9:Q9", {"INICIO", "TERMINO"}},
      {"R7:AC7", {"Suplemento Con Micronutriente"}},
      {"R8:S8", {"1RA.DOSIS"}},
      {"T8:U8", {"2DA.DOSIS"}},
      {"V8:W8", {"3RA.DOSIS"}},
      {"X8:Y8", {"4TA.DOSIS"}},
      {"Z8:AA8", {"5TA.DOSIS"}},
      {"AB8:AC8", {"6TA.DOSIS"}},
      {"R9:AC9", {"I°", "II°", "I°", "II°", "I°", "II°", "I°", "II°", "I°", "II°", "I°", "II°"}},
      {"AD6:AP6", {"V. EVALUACION DE ESTADO NUTRICIONAL"}},
      {"AD7:AG7", {"Deficit: Ganancia Inadecuada de Peso/Talla"}},
      {"AH7:AI7", {"Exceso"}},
      {"AJ7:AK7", {"Desnutricion Aguda"}},
      {"AL7:AM7", {"Desnutricion Cronica"}},
      {"AN7:AO7", {"Obeso"}},
      {"AP7:AP9", {"Normal"}},
      {"AD8:AE8", {"DX"}},
      {"AF8:AG8", {"Rec"}},
      {"AH8:AI8", {"SobrePeso"}},
      {"AJ8:AO8", {"DX", "Rec", "DX", "Rec", "DX", "Rec"}},
      {"AD9:AO9", {"P", "T", "P", "T", "Dx", "Rec", "P/T", "P/T", "T/E", "T/E", "P/T", "P/T"}},
      {"AQ6:AS6", {"VI. EVALUACION DE DESARROLLO"}},
      {"AQ7:AR8", {"Trastorno/Retraso del Desarrollo"}},
      {"AQ9:AR9", {"DX", "Rec"}},
      {"AS7:AS9", {"Normal"}},
  };
  return cells;
}

}  // namespace

const ChildList& r_ninno2_list() {
  // The header and the rule text describe the same 41 columns separately: event_columns() takes
  // the count from the rule targets, col01 to col41 without a gap, and the ranges above must end
  // at the matching sheet column.
  static const ChildList list{
      .module = "r_ninno2",
      .ctitulo1 = "CRED: DOS AÑOS",
      .ages = std::pair<int64_t, int64_t>{102, 102},
      .rules_name = rule_tables::r_ninno2_name,
      .rules_text = rule_tables::r_ninno2,
      .header = &two_year_header(),
  };
  return list;
}

}  // namespace child_lists

// Runs on the session's data with the two-year list, which is built at the first call and reused
// by later ones.
void r_ninno2(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno2_list()); }

}  // namespace vok::talvero
