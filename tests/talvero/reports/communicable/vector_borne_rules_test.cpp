// The vector-borne reports' rules and cell maps through the rule test runner: each record of a
// case counted alone by the layout of its year, the sheet cells it fills (those not 0).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/workbook/sheet.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using Cells = std::map<std::string, double>;

// The sheet cells that `record` fills in the layout of `member` for a period ending in `year`.
Cells sheet_counts(const VectorMember& member, int year, const fixtures::Line& record) {
  // Null when no layout covers the year. The throw makes a case with such a year fail with a clear
  // message instead of reading through a null pointer.
  const VectorLayout* layout = vector_layout(member, year);
  if (layout == nullptr) throw std::logic_error("no layout for the year");
  const fixtures::RuleTotals totals = fixtures::run_rules_table(vector_rules(member, *layout), {record});
  Cells out;
  // A block lays part of one counter array on the sheet. Row rows[i] goes to sheet_rows[i], so
  // sheet rows may have gaps, while columns stay side by side: with first_column 2 and
  // sheet_column 7, array column 4 lands in sheet column 7 + 4 - 2 = 9. Both row lists are read
  // with the same index, so sheet_rows must be at least as long as rows. A total that no block
  // covers does not show in the result.
  for (const CellBlock& b : layout->cells)
    for (size_t i = 0; i < b.rows.size(); ++i)
      for (uint32_t c = b.first_column; c <= b.last_column; ++c) {
        // Totals are keyed by text, the array's name with row and column: row 3, column 2 of an
        // array x is "x(3,2)". The format has to match the runner's keys exactly, or the cell
        // silently looks empty.
        const auto it = totals.find(fmt::format("{}({},{})", b.array, b.rows[i], c));
        // A missing total and a total of 0 are treated alike, so an expected map names just the
        // filled cells.
        if (it != totals.end() && it->second != 0)
          out[workbook::cell_address(b.sheet_rows[i], b.sheet_column + c - b.first_column)] = it->second;
      }
  return out;
}

// One record and the full set of cells it should fill. A slot is ten characters: the type letter,
// the code padded to six, then three for the lab value, so "DU157  12 " is type D, code U157, lab
// 12. The padding matters, since a shifted lab value would be read as part of the code.
struct Case {
  const char* what;
  int year;
  const char* fields;
  std::vector<std::string> slots;
  Cells cells;
};

// Whole maps are compared, so a cell filled by mistake fails a case just as a missing one does. A
// failed case does not stop the ones after it.
void expect_cells(const VectorMember& member, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(sheet_counts(member, c.year, rec(c.fields, c.slots)), c.cells) << c.what;
}

TEST(VectorBorneRules, EveryLayoutLoadsWithItsStatedTotalsAndReachesItsSheet) {
  // Building the rules is itself the check here: vector_rules is expected to throw for a layout it
  // cannot accept. A new member has to be added to this list to be covered.
  for (const VectorMember* m : {&r_malaria_fto_member(), &r_leishmaniasis_fto_member(), &r_bartonelosis_fto_member(),
                                &r_dengue_fto_member(), &r_chikungunya_fto_member(), &r_fiebre_amarilla_fto_member(),
                                &r_chagas_fto_member()})
    for (const VectorLayout& layout : m->layouts) EXPECT_NO_THROW(vector_rules(*m, layout)) << layout.rules_name;
  // A year before a member's first layout gives null, while a later year without a layout of its
  // own takes an earlier one, as 2019 does below with the 2016 malaria template.
  EXPECT_EQ(vector_layout(r_dengue_fto_member(), 2011), nullptr);
  EXPECT_EQ(vector_layout(r_malaria_fto_member(), 2013), nullptr);
  EXPECT_EQ(vector_layout(r_malaria_fto_member(), 2015)->template_name, "Reporte Malaria 2015");
  // The template's name is no guide to its first year: 2014 already uses the one named 2015.
  EXPECT_EQ(vector_layout(r_malaria_fto_member(), 2014)->template_name, "Reporte Malaria 2015");
  EXPECT_EQ(vector_layout(r_malaria_fto_member(), 2019)->template_name, "Reporte Malaria 2016");
}

TEST(VectorBorneRules, DengueCountsEachAgeInItsBracket) {
  // Ages on both sides of the bracket limits. Values from 100 up are years plus 100, so 109 is
  // nine years and still in H, while 110 is ten and moves to I. Values below 100 fall in the first
  // bracket, G.
  const std::vector<std::pair<int, const char*>> ages = {{0, "G30"},   {61, "G30"},  {101, "H30"}, {109, "H30"},
                                                         {110, "I30"}, {119, "J30"}, {120, "K30"}, {159, "K30"},
                                                         {160, "L30"}};
  for (const auto& [edad, cell] : ages)
    EXPECT_EQ(sheet_counts(r_dengue_fto_member(), 2019, rec(fmt::format("edad={}", edad), {"DA970     "})),
              (Cells{{cell, 1}}))
        << edad;
}

TEST(VectorBorneRules, DengueCountsTheFirstGroupRowOnlyAndItsOtherRowsByThemselves) {
  // Row 30 and the rows below it form one group in which the first matching row takes the record,
  // while G24 counts a presumptive code whatever the group does. In row 43 the serotype picks the
  // column, two apart: 1 gives G, 2 gives I, 4 gives M. It needs a PCR slot as well, and A970 and
  // A971 each bring the number of their own first slot. With PA970 1 before DA970 3, the 1 wins
  // and G43 is filled.
  expect_cells(
      r_dengue_fto_member(),
      {
          {"a confirmed and a presumptive code: the confirmed row of the group, and row 1", 2019, "edad=125",
           {"DA970     ", "PA971     "}, {{"G24", 1}, {"K30", 1}}},
          {"a presumptive case with RN: row 7 and row 9 in one column, row 1", 2019, "edad=130", {"PA971  RN "},
           {{"G24", 1}, {"K35", 1}, {"K38", 1}}},
          {"a presumptive case with a sample (U142 of any type)", 2019, "edad=130", {"PA972     ", "PU142     "},
           {{"G24", 1}, {"G25", 1}, {"K36", 1}}},
          {"U1421 is no U142", 2019, "edad=130", {"PA972     ", "DU1421    "}, {{"G24", 1}, {"K36", 1}}},
          {"serotype 2 behind A971, PCR in a presumptive slot", 2019, "edad=130", {"DA971  2  ", "PU625  PCR"},
           {{"K31", 1}, {"I43", 1}}},
          {"no number behind A971", 2019, "edad=130", {"DA971  PCR", "PU625  PCR"}, {{"K31", 1}}},
          {"the first A970 slot gives the number, even a presumptive one", 2019, "edad=130",
           {"PA970  1  ", "DA970  3  ", "DU625  PCR"}, {{"G24", 1}, {"K30", 1}, {"G43", 1}}},
          {"A970 with 1 and A971 with 2: columns 1 and 2", 2019, "edad=130", {"DA970  1  ", "DA971  2  ", "DU625  PCR"},
           {{"K30", 1}, {"G43", 1}, {"I43", 1}}},
          {"two A970 slots: the first number only", 2019, "edad=130", {"DA970  1  ", "DA970  2  ", "DU625  PCR"},
           {{"K30", 1}, {"G43", 1}}},
          {"serotype 4, the PCR of any type", 2019, "edad=130", {"DA970  4  ", "RU625  PCR"}, {{"K30", 1}, {"M43", 1}}},
          {"lab values A and I in any slot", 2019, "edad=130", {"DA972     ", "DZ000  A  ", "DZ001  I  "},
           {{"K32", 1}, {"G45", 1}, {"G47", 1}}},
      });
}

TEST(VectorBorneRules, MalariaCountsByTheLayoutOfTheYear) {
  // The same record can land in other cells from one layout to the next, because rows and age
  // brackets both move: edad=130 is column O in 2015 and S in 2016. The U157 rows add the lab
  // value itself and not 1, so lab 12 puts 12 in the cell and a blank lab leaves it empty. The
  // pregnancy row starts at ten years, which is why edad=105 fills L63 alone.
  expect_cells(r_malaria_fto_member(),
               {
                   {"2015: B518 has a row of its own", 2015, "edad=130", {"DB518     "}, {{"O74", 1}}},
                   {"2016: B518 counts with B519 and on its own", 2016, "edad=130", {"DB518     "},
                    {{"S64", 1}, {"S73", 1}}},
                   {"2015: the U157 amount", 2015, "edad=130", {"PB509     ", "DU157  12 "}, {{"I38", 12}, {"O67", 1}}},
                   {"2015: a blank U157 lab adds nothing", 2015, "edad=130", {"PB509     ", "DU157     "},
                    {{"O67", 1}}},
                   {"2016: the amount with a control; row 14 is row 4", 2016, "edad=130",
                    {"DB509  RP ", "DU2630 GG ", "DU157  12 "}, {{"I27", 1}, {"I37", 12}, {"S25", 1}, {"S65", 1}}},
                   {"a mixed infection counts in rows 20 and 21", 2015, "edad=130", {"DB519     ", "DB509     "},
                    {{"O62", 1}, {"O63", 1}}},
                   {"pregnant at 5-9 years: no pregnancy row", 2015, "edad=105", {"DB509  G  "}, {{"L63", 1}}},
                   {"pregnant at 10-11 years, 2015: bracket 3", 2015, "edad=110", {"DB509  G  "},
                    {{"M63", 1}, {"M71", 1}}},
                   {"pregnant at 10-11 years, 2016: bracket 4", 2016, "edad=110", {"DB509  G  "},
                    {{"N65", 1}, {"N71", 1}}},
                   {"2016: a relapse with its follow-up", 2016, "edad=140", {"RB509     ", "DU327     "}, {{"AJ79", 1}}},
                   {"2016: a fever case MLR of any type with a thick smear", 2016, "edad=140",
                    {"DR509  MLR", "DU2142 GG "}, {{"S19", 1}}},
               });
  // The 2016 brackets at their edges: 104 is the last age of L and 105 the first of M, and
  // likewise for 111 and 112, 117 and 118, 129 and 130.
  const std::vector<std::pair<int, const char*>> ages = {{104, "L64"}, {105, "M64"}, {111, "N64"}, {112, "O64"},
                                                         {117, "P64"}, {118, "Q64"}, {129, "R64"}, {130, "S64"}};
  for (const auto& [edad, cell] : ages)
    EXPECT_EQ(sheet_counts(r_malaria_fto_member(), 2016, rec(fmt::format("edad={}", edad), {"DB519     "})),
              (Cells{{cell, 1}}))
        << edad;
}

TEST(VectorBorneRules, LeishmaniasisCountsTestsGroupRowsAndTheTreatmentAmount) {
  // Test rows add up, so a smear and a second test on one record fill C19 and C20 together, but
  // the by-age group takes just its first matching row. The treatment amount is the lab value of
  // the slot after a case code and its U3111 TA: DB551, DU3111 TA, DZ000 20 puts 20 in C53. C52
  // counts the record once, however many pairs it has. The empty map in the last case means that
  // no cell at all may be filled.
  expect_cells(
      r_leishmaniasis_fto_member(),
      {
          {"a confirmed B551 with two tests: the first group row only", 2019, "edad=130",
           {"DB551  RP ", "DU2624 FRT", "DU2624 MON"},
           {{"C19", 1}, {"C20", 1}, {"I14", 1}, {"I15", 1}, {"G28", 1}}},
          {"B551 and B552 with IgM: row 18, not 22", 2019, "edad=130", {"DB551  RP ", "DB552  RP ", "DU2624 IGM"},
           {{"C21", 1}, {"I16", 1}, {"G31", 1}}},
          {"B550 with a smear: no by-age row", 2019, "edad=130", {"DB550  RP ", "DU2624 FRT"}, {{"C19", 1}, {"I14", 1}}},
          {"a repeat case with a sample: row 10 only", 2019, "edad=130", {"RB550  XY ", "DU2142    "}, {{"I13", 1}}},
          {"the treatment amount after the first pair", 2019, "edad=130", {"DB551     ", "DU3111 TA ", "DZ000  20 "},
           {{"C52", 1}, {"C53", 20}}},
          {"two pairs: the first amount only", 2019, "edad=130",
           {"DB551     ", "DU3111 TA ", "DZ000  20 ", "DB552     ", "DU3111 TA ", "DZ000  7  "},
           {{"C52", 1}, {"C53", 20}}},
          {"a pair in slots 5 and 6 adds nothing", 2019, "edad=130",
           {"DZ000     ", "DZ000     ", "DZ000     ", "DZ000     ", "DB551     ", "DU3111 TA "}, {{"C52", 1}}},
          {"U310 goes with B550 or B559, and U310 is not U3101", 2019, "edad=130", {"DB559     ", "DU3101    "}, {}},
      });
}

TEST(VectorBorneRules, BartonellosisChagasChikungunyaAndYellowFeverCountTheirGroupsAndSubRows) {
  // The type letter decides between rows for the same codes: D with Y4183 stays in the group's row
  // J25, while R with Y4183 leaves the group and fills J45. A presumptive code beside a confirmed
  // one still counts in F19.
  expect_cells(r_bartonelosis_fto_member(),
               {
                   {"A440 with lab A: rows 3 and 7", 2019, "edad=130", {"DA440  A  "}, {{"J25", 1}, {"J30", 1}}},
                   {"A441 with treatment started: rows 4 and 13", 2019, "edad=130", {"DA441     ", "DU310  1  "},
                    {{"J26", 1}, {"J41", 1}}},
                   {"A440 with Y4183: row 3 only", 2019, "edad=130", {"DA440     ", "DY4183    "}, {{"J25", 1}}},
                   {"an R-typed A440 with Y4183: row 15", 2019, "edad=130", {"RA440     ", "DY4183    "}, {{"J45", 1}}},
                   {"confirmed and presumptive: row 3 and row 1", 2019, "edad=130", {"DA440     ", "PA441     "},
                    {{"F19", 1}, {"J25", 1}}},
               });
  // Lab A counts here even from the slot of another code, as DZ000 shows. B576 alone goes to J26,
  // but with B570 beside it the group's earlier row J25 takes the record. Adding a presumptive
  // code to a treated repeat case moves it from J47 to J40, so the two rows never share that
  // record.
  expect_cells(r_chagas_fto_member(),
               {
                   {"B579 RN: rows 1, 14 and 15", 2019, "edad=120", {"PB579  RN "}, {{"F19", 1}, {"J42", 1}, {"J44", 1}}},
                   {"B576 with lab I: rows 4 and 10", 2019, "edad=120", {"DB576  I  "}, {{"J26", 1}, {"J36", 1}}},
                   {"B570 and B576 with lab A: row 3 of the group, rows 6 and 7", 2019, "edad=120",
                    {"DB570     ", "DB576     ", "DZ000  A  "}, {{"J25", 1}, {"J30", 1}, {"J31", 1}}},
                   {"a repeat case with treatment started: row 16", 2019, "edad=120", {"RB570     ", "DU310  1  "},
                    {{"J47", 1}}},
                   {"the same with a presumptive code: row 12 instead", 2019, "edad=120",
                    {"RB570     ", "DU310  1  ", "PB570     "}, {{"F19", 1}, {"J40", 1}}},
               });
  // Unlike Chagas, lab A has to stand in the slot of the case code: on DZ000 it adds nothing, on
  // DA920 it fills J30.
  expect_cells(r_chikungunya_fto_member(),
               {
                   {"the acute phase and a lab A: row 3 only", 2019, "edad=130", {"DA920  AGU", "DZ000  A  "},
                    {{"J25", 1}}},
                   {"lab A in the case's own slot: row 7", 2019, "edad=130", {"DA920  A  "}, {{"J30", 1}}},
                   {"lab 1 with treatment started: row 10", 2019, "edad=130", {"DA920  1  ", "DU310  1  "}, {{"J37", 1}}},
                   {"presumptive with a chronic relapse: row 6, and row 1", 2019, "edad=130", {"PA920     ", "RA920  CRO"},
                    {{"F19", 1}, {"J28", 1}}},
               });
  // The sample is found by its code whatever its type letter, so RU142 fills F20 and J36 for a
  // presumptive case.
  expect_cells(r_fiebre_amarilla_fto_member(),
               {
                   {"A951 with lab I: rows 4 and 7", 2019, "edad=130", {"DA951  I  "}, {{"J26", 1}, {"J31", 1}}},
                   {"A950 with treatment finished: rows 3 and 12", 2019, "edad=130", {"DA950     ", "DU310  TA "},
                    {{"J25", 1}, {"J41", 1}}},
                   {"A959 presumptive with a sample: rows 1, 2 and 10", 2019, "edad=130", {"PA959     ", "RU142     "},
                    {{"F19", 1}, {"F20", 1}, {"J36", 1}}},
               });
}

}  // namespace
}  // namespace vok::talvero
