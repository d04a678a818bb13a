// The counting rules of the tuberculosis and zoonosis reports through the rule test runner:
// one record a case, the counter cells it adds to; and the zoonosis cell maps against the
// cells the rules count.

#include <gtest/gtest.h>

#include <set>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/communicable/r_tbc_fto.h"
#include "talvero/reports/programmes/communicable/r_zoonosis_rabia.h"
#include "talvero/reports/programmes/communicable/zoonosis_sheets.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

struct RuleCase {
  // Printed when the case fails, and the only thing that tells one case from another in the
  // output.
  const char* what;
  // Record fields as name=value, parted by blanks. Quotes keep blanks inside a value, as in sexo='
  // ', which several cases need.
  const char* fields;
  // Ten characters a slot: type letter, code padded to six, lab padded to three. "DU2142 1  " is
  // D, U2142 and lab 1. Their order matters to rules that read the first match or a given slot.
  std::vector<std::string> slots;
  fixtures::RuleTotals counts;  // the cells that are not 0
};

// Each case runs alone over a single record, so no count can come from a neighbour. The whole map
// of nonzero cells is compared, so an unexpected extra cell fails as surely as a missing one.
void expect_counts(std::string_view rules, const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(rules, {rec(c.fields, c.slots)})), c.counts) << c.what;
}

TEST(TuberculosisRules, TheTableHolds228RulesAndEachRecordCountsWhereItsCodesAndLabsSay) {
  // The number is taken after parsing, so rules made by loops count one by one. Adding or removing
  // a band or a rule changes it.
  EXPECT_EQ(RuleTable::parse("r_tbc_fto", r_tbc_fto_rules()).rules.size(), 228u);
  // The cells carry the first counter of their group and a position from 1: tbc045_4 is counter 45
  // + 4 - 1 = 48, and tbc291_8 is 291 + 8 - 1 = 298. Many cases come in pairs that differ in one
  // thing, such as age 115 against 116 or the order of two U266 slots, to pin the exact edge.
  // establec=X keeps the attention counter out of cases about other counters.
  expect_counts(
      r_tbc_fto_rules(),
      {
          {"U200 with its first smear: attention, life stage 3 of counters 2-6 and 7-11, and counter 17",
           "edad=120 establec=N", {"DU200     ", "DU2142 1  "},
           {{"tbc001", 1}, {"tbc002_3", 1}, {"tbc007_3", 1}, {"tbc017", 1}}},
          {"a dose marker among the labs takes the attention away", "edad=120 establec=N",
           {"DU200     ", "DU2142 1  ", "DZ000  D1 "}, {{"tbc002_3", 1}, {"tbc007_3", 1}, {"tbc017", 1}}},
          {"115 is no attention", "edad=115 establec=N", {"DZ000     "}, {}},
          {"116 is", "edad=116 establec=C", {"DZ000     "}, {{"tbc001", 1}}},
          {"a condition other than N, R, C is no attention", "edad=120 establec=X", {"DZ000     "}, {}},
          {"an R-typed U266 of lab 1: counter 235 of the bands, none of 25-29", "edad=140 sexo=F establec=X",
           {"DA150     ", "RU266  1  "}, {{"tbc227_9", 1}}},
          {"A1501 begins with A150: counter 236, not 25-29", "edad=140 sexo=M establec=X",
           {"DA1501    ", "DU266  1  "}, {{"tbc227_10", 1}}},
          {"the first U266 lab is 3: counter 19", "edad=140 establec=X", {"PA150     ", "DU266  3  "}, {{"tbc019", 1}}},
          {"the first U266 lab is 1, the later 3 is not read", "edad=140 establec=X",
           {"PA150     ", "RU266  1  ", "DU266  3  "}, {}},
          {"A162 with VOK at 130, man: counters 48 and 298 and the attention", "edad=130 sexo=M establec=N",
           {"DA162  VOK"}, {{"tbc001", 1}, {"tbc045_4", 1}, {"tbc291_8", 1}}},
          {"105 with U157 RP: counters 110 and 130", "edad=105 sexo=X establec=X", {"DU157  RP "},
           {{"tbc110_1", 1}, {"tbc130", 1}}},
          {"a blank sex counts in no band", "edad=140 sexo=' ' establec=X", {"DA169     "}, {{"tbc040_4", 1}}},
          {"PSR and PSC: counters 23 and 24", "edad=0 establec=X", {"DA151  PSR", "DA160  PSC"},
           {{"tbc023", 1}, {"tbc024", 1}}},
          {"the lone test adds to nothing", "edad=140 establec=X", {"DZ21X1    ", "DU2652 WBL", "DZ7172    "}, {}},
      });
}

TEST(ZoonosisRules, The2014FormatCountsByTheStandardColumnsAndSumsTheLabsOfTheMatchingSlots) {
  // The last number of a cell is the column: ages 120 and 160 land in columns 3 and 5, while age 0
  // has none. The animal sheet row is not bound to an age: its record has age 0 and still fills
  // column 1, with the sum of its matching labs, 5 + 7 = 12. "First" rules look at one slot only,
  // so a 90676 of lab 4 in front hides the lab 1 behind it.
  expect_counts(
      zoo_rabia_2014_rules(),
      {
          {"a man of 120 with A821 and a lab G: columns 3 and 6 of row 1", "edad=120 sexo=M", {"DA821     ", "DZ3A   G  "},
           {{"zoo_rabia_001_3", 1}, {"zoo_rabia_001_6", 1}}},
          {"age 0 is in no standard column", "edad=0 sexo=F", {"DA821     "}, {}},
          {"W540 C without ZOO in another slot: neither row 3 nor 4", "edad=120 sexo=M", {"DW540  C  "}, {}},
          {"R-typed exposure, a first dose and PRE: rows 17 and 21", "edad=120 sexo=M",
           {"RW540     ", "D90676 1  ", "DZ000  PRE"},
           {{"zoo_rabia_017_3", 1}, {"zoo_rabia_021_3", 1}, {"zoo_rabia_100_3", 1}}},
          {"an AAA04 sheet with U6021 in slots 1 and 3: both labs", "edad=0 sexo=' ' fichafam=AAA0412",
           {"DU6021 5  ", "DZ000     ", "DU6021 7  "}, {{"zoo_rabia_043_1", 12}}},
          {"a sheet number with a leading blank is not AAA04 here", "edad=0 fichafam=' AAA0412'", {"DU6021 5  "}, {}},
          {"the first 90676 has lab 4: no pre-exposure row, whatever follows", "edad=120 sexo=F",
           {"P90676 4  ", "D90676 1  ", "DZ000  PRE"}, {}},
          {"a blank sex with dose 2: the women's row, never column 6", "edad=120 sexo=' '",
           {"D90676 2  ", "DZ000  PRE", "DZ3A   G  "}, {{"zoo_rabia_103_3", 1}}},
          {"a woman of 120 with G: column 6 of the women's row of her dose", "edad=120 sexo=F",
           {"P90676 3  ", "DZ000  PRE", "DZ3A   G  "}, {{"zoo_rabia_105_3", 1}, {"zoo_rabia_105_6", 1}}},
          {"a wild exposure of type R, a fifth dose, POS, no 90375: rows 80 and 90", "edad=160 sexo=M",
           {"RW559     ", "D90676 5  ", "DZ000  POS"}, {{"zoo_rabia_080_5", 1}, {"zoo_rabia_090_5", 1}}},
      });
}

TEST(ZoonosisRules, The2018FormatSplitsTheSexesByMenAndTheRestAndReadsTheLabBehindACode) {
  // Rows go in pairs here, the odd one for men and the even one for anyone else, a blank sex
  // included. Column 6 is counted in the second row even for a man: W530 with G gives 007_3 and
  // 008_6. The animal sheet that gives 12 in the other format gives 5 here, since the search stops
  // at the first U6021. The batch decides between the zoo_rabia_silv and the zoo_rabia cells.
  expect_counts(
      zoo_rabia_2018_rules(),
      {
          {"batch ACT with a first dose and PRE: wild rows 11 and 15 only", "edad=120 sexo=M nom_lote=ACT",
           {"D90676 1  ", "DZ000  PRE"}, {{"zoo_rabia_silv_011_3", 1}, {"zoo_rabia_silv_015_3", 1}}},
          {"another batch: urban rows 17 and 21", "edad=120 sexo=F nom_lote=001", {"D90676 1  ", "DZ000  PRE"},
           {{"zoo_rabia_018_3", 1}, {"zoo_rabia_022_3", 1}}},
          {"an AAA04 sheet with U6021 in slots 1 and 3: the lab behind the first", "edad=0 fichafam=AAA0412",
           {"DU6021 5  ", "DZ000     ", "DU6021 7  "}, {{"zoo_rabia_043_1", 5}}},
          {"the sheet number is read without its leading blanks", "edad=0 fichafam=' AAA0412'", {"DU6021 5  "},
           {{"zoo_rabia_043_1", 5}}},
          {"a blank sex with A821: the second row", "edad=105 sexo=' '", {"DA821     "}, {{"zoo_rabia_002_1", 1}}},
          {"a man of 120 with W530 and G: his row's column 3, column 6 of the second row", "edad=120 sexo=M",
           {"DW530     ", "DZ3A   G  "}, {{"zoo_rabia_007_3", 1}, {"zoo_rabia_008_6", 1}}},
          {"a woman of 105 with G: no column 6", "edad=105 sexo=F", {"DA821     ", "DZ3A   G  "},
           {{"zoo_rabia_002_1", 1}}},
          {"POS and a lab holding CE: row 15 beside 39", "edad=-1 sexo=M", {"D90676 2  ", "DZ000  POS", "DZ001  CE "},
           {{"zoo_rabia_015_1", 1}, {"zoo_rabia_039_1", 1}}},
      });
}

TEST(ZoonosisRules, PlagueAndVenomousAnimalsCountAlikeInBothFormats) {
  // These rules are a table of their own, used beside either rabies table. The sheet case reads
  // each lab from a fixed slot into its own row, 5, 3 and 2 into rows 15, 16 and 17, so the same
  // codes in another order give nothing. In the CE cases only the first matching slot decides,
  // whatever a later one holds.
  expect_counts(
      peste_ponzonosos_rules(),
      {
          {"a woman of 105 with A200 of type P, U262 RP and G: rows 2 and 8, columns 1 and 6", "edad=105 sexo=F",
           {"PA200     ", "DU262  RP ", "DZ3A   G  "},
           {{"peste_act_002_1", 1}, {"peste_act_002_6", 1}, {"peste_act_008_1", 1}, {"peste_act_008_6", 1}}},
          {"the first A20 of type P has the lab CE: row 3 for a man", "edad=130 sexo=M", {"PA200  CE ", "PA201  XX "},
           {{"peste_act_003_4", 1}}},
          {"a later CE is not read", "edad=130 sexo=M", {"PA200  XX ", "PA201  CE "}, {}},
          {"an APP98 sheet: the labs of slots 1, 2 and 3", "edad=0 fichafam=APP9801",
           {"DU2272 5  ", "DU0094 3  ", "DZ000  2  "},
           {{"peste_act_015_1", 5}, {"peste_act_016_1", 3}, {"peste_act_017_1", 2}}},
          {"U0094 in slot 3 instead of 2: nothing", "edad=0 fichafam=APP9801", {"DU2272 5  ", "DZ000  2  ", "DU0094 3  "},
           {}},
          {"a blank sex with T630, X2091 and U310: row 27 only", "edad=120 sexo=' '",
           {"DT630     ", "DX2091    ", "DU310     "}, {{"ponzonosos_act_027_3", 1}}},
          {"an R-typed T630 with X2092 and U310: row 27", "edad=160 sexo=F", {"RT630     ", "DX2092    ", "PU310     "},
           {{"ponzonosos_act_027_5", 1}}},
          {"T631 with X2094, a man: row 7", "edad=112 sexo=M", {"DT631     ", "DX2094    "},
           {{"ponzonosos_act_007_2", 1}}},
          {"T631 with X2091: no row", "edad=112 sexo=M", {"DT631     ", "DX2091    ", "DU310     "}, {}},
      });
}

// The cells of a format's maps, and those of its rules (the rabies table and the plague and
// venomous-animal table).
std::set<std::string> written_cells(int year) {
  // A set, so a cell that two blocks write appears once and the comparison is about which cells
  // exist.
  std::set<std::string> cells;
  for (const SheetMap& map : zoonosis_sheet_maps(year))
    for (const CellBlock& block : map.blocks)
      for (const uint32_t row : block.rows)
        for (uint32_t c = block.first_column; c <= block.last_column; ++c) cells.insert(counter_cell(block.array, row, c));
  return cells;
}
std::set<std::string> counted_cells(std::string_view rabies) {
  std::set<std::string> cells;
  // Both formats print the plague and venomous-animal sheets, so that table joins whichever rabies
  // table is given. Without it, its cells would look written but never counted.
  for (const std::string_view text : {rabies, peste_ponzonosos_rules()})
    for (const CountingRule& rule : RuleTable::parse("t", text).rules) cells.insert(rule.targets.begin(), rule.targets.end());
  return cells;
}

TEST(ZoonosisRules, EachFormatWritesTheCellsItsRulesCountAndFrom2018TheMensColumn6) {
  // Equality checks both directions: a counted cell missing from the maps would never reach the
  // sheet, and a mapped cell without a rule could only show 0.
  EXPECT_EQ(written_cells(2016), counted_cells(zoo_rabia_2014_rules()));
  std::set<std::string> written = written_cells(2019);
  std::set<std::string> mens_column_6;
  // Steps of 2 from row 1 pick the men's rows: 1 to 39 in zoo_rabia and 1 to 33 in zoo_rabia_silv,
  // 20 + 17 = 37 cells. No rule counts them, because column 6 goes to the row below.
  for (const std::string_view array : {"zoo_rabia", "zoo_rabia_silv"})
    for (uint32_t row = 1; row <= (array == "zoo_rabia" ? 40u : 34u); row += 2)
      mens_column_6.insert(counter_cell(array, row, 6));
  // erase returns 1 only if the cell was there, so this proves that the maps write it and also
  // removes it. The comparison below depends on that removal.
  for (const std::string& cell : mens_column_6) EXPECT_EQ(written.erase(cell), 1u) << cell;
  EXPECT_EQ(written, counted_cells(zoo_rabia_2018_rules()));
}

}  // namespace
}  // namespace vok::talvero
