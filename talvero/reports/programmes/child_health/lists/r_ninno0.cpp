// r_ninno0: the follow-up list of children under one year, 49 event columns with the age
// band of each in its rules.

#include "rule_tables/r_ninno0.h"
#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {
namespace {

// Rows 6 to 9 from column E (sheet E to BA).
const std::vector<HeaderCells>& under_one_header() {
  // Event column nn stands in sheet column 4 + nn: E is col01, R (18) is col14 and BA (53) is
  // col49. A column put in between moves each range to its right and the number of each later
  // target. A block with no caption of its own in row 9 reaches down to it, as AK6:AK9 and AX7:AX9
  // do, so that the ranges cover each cell of E6:BA9 once.
  static const std::vector<HeaderCells> cells = {
      {"E6:Q6", {"I. CONTROL DE CRECIMIENTO Y DESARROLLO"}},
      {"R6:S6", {"II. TAMIZAJE"}},
      {"T6:AJ6", {"III. ADMINISTRACIÓN DE MICRONUTRIENTES"}},
      {"AK6:AK9", {"IV. LACTANCIA MATERNA EXCLUSIVA"}},
      {"AL6:AX6", {"V. EVALUACION DE ESTADO NUTRICIONAL"}},
      {"AY6:BA6", {"VI. EVALUACION DE DESARROLLO"}},

      {"E7:Q7", {"CONTROLES"}},
      {"R7:R8", {"Neonatal"}},
      {"S7:S8", {"Descarte de Anemia"}},
      {"T7:AC7", {"Suplemento de Hierro"}},
      {"AD7", {"Vitamina A"}},
      {"AE7:AJ7", {"Suplemento Con Micronutriente"}},
      {"AL7:AO7", {"Deficit: Ganancia Inadecuada de Peso/Talla"}},
      {"AP7:AQ7", {"Exceso"}},
      {"AR7:AS7", {"Desnutricion Aguda"}},
      {"AT7:AU7", {"Desnutricion Cronica"}},
      {"AV7:AW7", {"Obeso"}},
      {"AX7:AX9", {"Normal"}},
      {"AY7:AZ8", {"Trastorno/Retraso del Desarrollo"}},
      {"BA7:BA9", {"Normal"}},

      {"E8:F8", {"0-28D"}},
      {"G8:Q8", {"29D A 11 MESES"}},
      {"T8:X8", {"RN <2500gr"}},
      {"Y8:AC8", {"06 A 11 MESES"}},
      {"AD8", {"06 MESES"}},
      {"AE8:AJ8", {"1RA.DOSIS", "2DA.DOSIS", "3RA.DOSIS", "4TA.DOSIS", "5TA.DOSIS", "6TA.DOSIS"}},
      {"AL8:AM8", {"DX"}},
      {"AN8:AO8", {"Rec"}},
      {"AP8:AQ8", {"SobrePeso"}},
      {"AR8:AW8", {"DX", "Rec", "DX", "Rec", "DX", "Rec"}},

      {"E9:F9", {"1°", "2°"}},
      {"G9:Q9", {"1°", "2°", "3°", "4°", "5°", "6°", "7°", "8°", "9°", "10°", "11°"}},
      {"R9", {"RN"}},
      {"S9", {"6M"}},
      {"T9:X9", {"1ER.FRASCO", "2DO.FRASCO", "3ER.FRASCO", "4TO.FRASCO", "5TO.FRASCO"}},
      {"Y9:AC9", {"1ER.FRASCO", "2DO.FRASCO", "3ER.FRASCO", "4TO.FRASCO", "5TO.FRASCO"}},
      {"AD9", {"INICIO"}},
      {"AE9:AJ9", {"1°", "1°", "1°", "1°", "1°", "1°"}},
      {"AL9:AW9", {"P", "T", "P", "T", "Dx", "Rec", "P/T", "P/T", "T/E", "T/E", "P/T", "P/T"}},
      {"AY9:AZ9", {"DX", "Rec"}},
  };
  return cells;
}

}  // namespace

// r_ninno_list() copies this list, so a change to the title, rules or header here changes r_ninno
// too. The copy shares the header by pointer, which stays valid because the block is a static.
const ChildList& r_ninno0_list() {
  // `ages` is empty because the events fall in different bands, as the captions 0-28D and 29D A 11
  // MESES show; `variant` keeps its default, false.
  static const ChildList list{
      .module = "r_ninno0",
      .ctitulo1 = "CRED: MENORES DE UN AÑO",
      .ages = std::nullopt,
      .rules_name = rule_tables::r_ninno0_name,
      .rules_text = rule_tables::r_ninno0,
      .header = &under_one_header(),
  };
  return list;
}

}  // namespace child_lists

void r_ninno0(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno0_list()); }

}  // namespace vok::talvero
