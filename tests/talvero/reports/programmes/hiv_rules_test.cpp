// The HIV report's rule tables through the rule test runner: the lists they check, each
// era's cell map against the cells its rules count, and each era's rows on the records of
// their acceptance cases and traps.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "talvero/reports/programmes/hiv/r_vih_fto.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

TEST(VihTables, TheListsOfStatedSizeLoadWithTheTable) {
  // The lists are read from the table of the 2016 era, since they come with its rules and not from
  // a list file shared by the eras.
  const RuleTable t2016 = vih_rule_table(VihEra::From2016);
  EXPECT_EQ(t2016.lists.at("row7").size(), 22u);
  EXPECT_EQ(t2016.lists.at("row8").size(), 6u);
  EXPECT_EQ(t2016.lists.at("row9").size(), 5u);
  EXPECT_EQ(t2016.lists.at("row68").size(), 10u);
  // The name holds the array, the row in three digits and the column. The two names taken here are
  // the last cells of their arrays, 85 by 26 and 12 by 8.
  EXPECT_EQ(vih_cell("vih_act_085_26"), (VihCell{VihArray::vih_act, 85, 26}));
  EXPECT_EQ(vih_cell("vih_bm_012_8"), (VihCell{VihArray::vih_bm, 12, 8}));
  // The names refused are one row or one column past those corners, one without a column, and one
  // with a letter after the number. A mistyped target is therefore not quietly read as a
  // neighbouring cell.
  for (const char* not_a_cell : {"vih_act_086_1", "vih_act_001_27", "vih_bm_013_1", "vih_bm_001_9", "vih_act_1", "vih_act_001_1x"})
    EXPECT_FALSE(vih_cell(not_a_cell)) << not_a_cell;
}

using Cells = std::set<VihCell>;

// Takes the targets from the rules themselves, without running records, so a cell is included even
// if no test case reaches it. A cell that several rules count appears once.
Cells counted_cells(VihEra era) {
  Cells cells;
  for (const CountingRule& rule : vih_rule_table(era).rules)
    for (const std::string& target : rule.targets) cells.insert(*vih_cell(target));
  return cells;
}

// Braces select this form, which takes single columns: act(11, {25, 26}) is two cells.
Cells act(uint32_t row, std::initializer_list<uint32_t> columns) {
  Cells cells;
  for (const uint32_t c : columns) cells.insert({VihArray::vih_act, row, c});
  return cells;
}
// Takes a run of columns with both ends included, so act(64, 4, 9) is six cells.
Cells act(uint32_t row, uint32_t first, uint32_t last) {
  Cells cells;
  for (uint32_t c = first; c <= last; ++c) cells.insert({VihArray::vih_act, row, c});
  return cells;
}
Cells joined(std::initializer_list<Cells> parts) {
  Cells out;
  for (const Cells& p : parts) out.insert(p.begin(), p.end());
  return out;
}

TEST(VihLayouts, EveryCountedCellIsWrittenOnceButThoseNamedAndTheWrittenCellsWithoutARuleAreThoseThatShowZero) {
  const struct {
    VihEra era;
    Cells counted_not_written;  // counted and shown nowhere
    Cells written_without_rule;  // they show 0
    // The cells each sheet must show, in sheet order. The 96 of the second sheet equals 12 rows by
    // 8 columns, the full size of vih_bm.
    std::vector<size_t> per_sheet;
  } eras[] = {
      {VihEra::Year2014, joined({act(18, 2, 5), act(18, 7, 10)}),
       joined({act(11, {25, 26}), act(12, {25, 26}), act(14, {25, 26})}), {550}},
      {VihEra::Year2015, joined({act(1, 1, 10), act(5, 11, 20)}),
       joined({act(2, {21, 22}), act(34, 4, 9), act(34, {11, 12})}), {370}},
      {VihEra::From2016, {},
       joined({act(10, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}), act(63, {1, 2, 3, 10}), act(64, 4, 9), act(64, {11, 12}),
               act(67, 4, 9), act(67, {11, 12}), act(69, 4, 9), act(69, {11, 12})}),
       {879, 96}},
  };
  for (const auto& e : eras) {
    // Kept across the sheets of an era, so an array cell shown on two sheets fails just like one
    // shown twice on the same sheet. The set of sheet positions further down starts anew for each
    // sheet.
    Cells written;
    const auto sheets = vih_sheets(e.era);
    // Must stop the test on a mismatch, because per_sheet is read by the index of the sheet.
    ASSERT_EQ(sheets.size(), e.per_sheet.size());
    for (size_t s = 0; s < sheets.size(); ++s) {
      std::set<std::pair<uint32_t, uint32_t>> sheet_cells;
      size_t count = 0;
      // The callback gets the array cell and the place it is written to. Both are put into sets,
      // since a layout can go wrong either way: two counts on one sheet cell, or one count in two
      // places.
      for_each_vih_cell(sheets[s], [&](VihArray array, uint32_t r, uint32_t c, VihSheetCell to) {
        ++count;
        EXPECT_TRUE(sheet_cells.insert({to.row, to.column}).second) << sheets[s].name << " " << to.row << "," << to.column;
        EXPECT_TRUE(written.insert({array, r, c}).second) << "array cell " << r << "," << c << " written twice";
      });
      EXPECT_EQ(count, e.per_sheet[s]) << sheets[s].name;
    }
    const Cells counted = counted_cells(e.era);
    // Equality makes the exceptions binding in both directions. A counted cell that is not listed
    // must be written, and a listed one must not be, so when vih_act row 18 gets its adult columns
    // on the sheet the list has to shrink with it. The loop after this one does the same for
    // written cells without a rule.
    for (const VihCell& c : counted)
      EXPECT_EQ(written.contains(c), !e.counted_not_written.contains(c)) << c.row << "," << c.column;
    for (const VihCell& c : written)
      EXPECT_EQ(counted.contains(c), !e.written_without_rule.contains(c)) << c.row << "," << c.column;
  }
}

// The non-zero cells of `era`'s table for `records`, in a period starting in `start`.
fixtures::RuleTotals counted(VihEra era, const std::vector<fixtures::Line>& records, int start = 201903) {
  // The same month is passed for both ends of the period. It matters to the ethnicity rows of the
  // 2016 era, which depend on the year; other cases can leave the default.
  return fixtures::nonzero(fixtures::run_rules_table(vih_rule_table(era), records, {start, start}));
}

struct Case {
  const char* what;
  fixtures::Line record;
  fixtures::RuleTotals cells;
};

void expect_cases(VihEra era, std::initializer_list<Case> cases) {
  // Each record is run alone, so counts of one case cannot add to those of the next.
  for (const Case& c : cases) EXPECT_EQ(counted(era, {c.record}), c.cells) << c.what;
}

// Of sex F, or M, of encoded age `edad`; an activity sheet unless `more` names fichafam.
fixtures::Line person(char sex, int edad, std::vector<std::string> slots, const std::string& more) {
  // The sheet field is added only when `more` has none, so that it is not given twice. man(125,
  // ..., "fichafam=HC00000001 establec=R") keeps its HC sheet, while a record with "nom_lote=VHM"
  // gets the APP one. The ages follow the code seen in the cases: 2 is days, 52 is 2 months, 112
  // is 12 years.
  const std::string sheet = more.find("fichafam=") == std::string::npos ? "fichafam=APP0000001 " : "";
  return rec(std::string("sexo=") + sex + " edad=" + std::to_string(edad) + " " + sheet + more, std::move(slots));
}
fixtures::Line woman(int edad, std::vector<std::string> slots, const std::string& more = "") {
  return person('F', edad, std::move(slots), more);
}
fixtures::Line man(int edad, std::vector<std::string> slots, const std::string& more = "") {
  return person('M', edad, std::move(slots), more);
}

TEST(Vih2014, PairRowsAttendedPersonsAndTheNewbornRows) {
  // In the paired rows an age band has a case column and a treated column, and men stand ten
  // columns after women. A woman of 120 is in band 3 and gets 2 * 3 - 1 = 5 and 6; a man of 140 is
  // in band 4, so his treated column is 10 + 2 * 4 = 18. CE adds columns 25 and 26 whatever the
  // sex. Row 19 adds per vaccine item, hence the total of 2 for one record.
  expect_cases(
      VihEra::Year2014,
      {
          {"CE item and the U317 mark", woman(120, {"DA64X6 CE ", "DU317  1  "}),
           {{"vih_act_003_5", 1}, {"vih_act_003_6", 1}, {"vih_act_003_25", 1}, {"vih_act_003_26", 1}}},
          {"type R alone counts in the treated column", man(140, {"RA64X1    ", "DU317  1  "}), {{"vih_act_006_18", 1}}},
          {"another sex counts only in the CE columns", rec("sexo=X edad=140", {"RA64X6 CE ", "DU317  1  "}),
           {{"vih_act_003_25", 1}, {"vih_act_003_26", 1}}},
          {"an attended new person", woman(118, {"DA599     "}, "fichafam=HC00000001 establec=N"),
           {{"vih_act_001_5", 1}, {"vih_act_010_5", 1}}},
          {"a continuing one is no attended person", woman(118, {"DA599     "}, "fichafam=HC00000001 establec=C"),
           {{"vih_act_010_5", 1}}},
          {"99344 leaves the attended row", man(125, {"D99344    "}, "fichafam=HC00000001 establec=R"), {}},
          {"U130 from 12 years", man(112, {"DU130     "}), {{"vih_act_016_13", 1}}},
          {"U130 under 12 years", man(111, {"DU130     "}), {}},
          {"Z205 to 2 months", woman(52, {"DZ205     "}), {{"vih_act_018_1", 1}}},
          {"Z205 at 5 months", woman(55, {"DZ205     "}), {}},
          {"Z205 of an adult, counted and not shown", woman(120, {"DZ205     "}), {{"vih_act_018_3", 1}}},
          {"both vaccine items add 2", man(1, {"D90744 1  ", "DZ246  1  "}), {{"vih_act_019_6", 2}}},
          {"90744 with a blank lab", man(1, {"D90744    "}), {{"vih_act_019_6", 1}}},
          {"Z246 takes no blank lab", man(1, {"DZ246     "}), {}},
          {"two days old", man(2, {"D90744 1  ", "DZ246  1  "}), {}},
          {"A52 by its prefix", woman(125, {"DA5271    "}), {{"vih_act_014_5", 1}}},
          {"A512 is no syphilis code of row 14", woman(125, {"DA512     "}), {}},
          {"U2653 RP in rows 20 and 21", man(165, {"DU2653 RP "}), {{"vih_act_020_10", 1}, {"vih_act_021_10", 1}}},
      });
}

TEST(Vih2014, HepatitisHivAndSyphilisRows) {
  // These rows have one column a band, five for women and then five for men: a woman of 117 is
  // still in band 2, and a man of 160 is in band 5, column 5 + 5 = 10. His two codes B181 and B180
  // give one count, not two. The codes 53 and 54 mark the edge of the congenital row.
  expect_cases(
      VihEra::Year2014,
      {
          {"band edge 117", woman(117, {"DB180     "}), {{"vih_act_022_2", 1}}},
          {"band edge 160", man(160, {"DB181     ", "DB180     "}), {{"vih_act_022_10", 1}}},
          {"row 30 counts with row 29", man(130, {"DZ5189 VSX"}),
           {{"vih_act_028_9", 1}, {"vih_act_029_9", 1}, {"vih_act_030_9", 1}}},
          {"Z21X1 with TA alone", woman(130, {"DZ21X1 TA "}), {{"vih_act_037_4", 1}}},
          {"with a further Z5182 TA", woman(130, {"DZ21X1 TA ", "DZ5182 TA "}), {{"vih_act_036_4", 1}}},
          {"row 45 wants a type-R Z21X1", woman(130, {"DB180     ", "DZ21X1    "}), {{"vih_act_022_4", 1}}},
          {"86592 P in postpartum", woman(125, {"D86592 P  "}), {{"vih_act_054_3", 1}}},
          {"no woman of 60 in rows 50-55", woman(165, {"DZ359  1  ", "D86592 RP "}), {}},
          {"congenital syphilis at 0 and at 53", man(53, {"DA509     "}), {{"vih_act_060_6", 1}}},
          {"not at 4 months", man(54, {"DA509     "}), {}},
          {"Z7172 in rows 24, 25 and 32", man(125, {"RZ7172    "}),
           {{"vih_act_024_8", 1}, {"vih_act_025_8", 1}, {"vih_act_032_8", 1}}},
      });
}

TEST(Vih2015, PairSexBlockAndPregnancyRows) {
  // The pairs are laid out as in 2014, but the CE columns are now 21 and 22. The U317 lab is read
  // as a number here, so "01" marks treatment as "1" does, while 1.5 and TA do not; without a
  // valid mark the syphilis case in pregnancy counts in neither of its columns. Pregnancy takes a
  // woman out of row 9 and leaves her in row 10.
  expect_cases(
      VihEra::Year2015,
      {
          {"a woman of R A64X4 treated", woman(140, {"RA64X4    ", "DU317  1  "}), {{"vih_act_003_8", 1}}},
          {"a man with the mark", man(125, {"DA64X6    ", "DU317  1  "}), {{"vih_act_001_15", 1}, {"vih_act_001_16", 1}}},
          {"CE whatever the age and sex", rec("sexo=X edad=0", {"PA64X6 CE ", "RU317  1  "}),
           {{"vih_act_001_21", 1}, {"vih_act_001_22", 1}}},
          {"a pregnant woman is not in row 9", woman(130, {"DZ7172    ", "DZ000  G  "}),
           {{"vih_act_010_4", 1}}},
          {"a woman with Z3592 is not in row 9", woman(130, {"DZ7172    ", "DZ3592    "}), {{"vih_act_010_4", 1}}},
          {"a man with Z7173 is", man(130, {"DZ7173    "}), {{"vih_act_009_9", 1}}},
          {"Z5781 under 18", man(117, {"DZ5781    "}), {}},
          {"syphilis in pregnancy", woman(120, {"DZ3492    ", "DA539     ", "DU317  1  "}),
           {{"vih_act_020_3", 1}, {"vih_act_020_6", 1}}},
          {"U317 lab 01 is 1", woman(120, {"DZ3492    ", "DA539     ", "DU317  01 "}),
           {{"vih_act_020_3", 1}, {"vih_act_020_6", 1}}},
          {"U317 lab 1.5 is not 1", woman(120, {"DZ3492    ", "DA539     ", "DU317  1.5"}), {}},
          {"U317 lab TA", woman(120, {"DZ3492    ", "DA539     ", "DU317  TA "}), {}},
          {"nobody of 60 in rows 21, 23, 24", man(160, {"DA509     ", "DU317  1  "}), {}},
          {"TTS with the blank mark", man(120, {"DA64X6 TTS", "DU317     "}),
           {{"vih_act_001_15", 1}, {"vih_act_029_7", 1}, {"vih_act_029_12", 1}}},
          {"HSH screening", man(145, {"DZ113  1  ", "DZ7172 HSH"}),
           {{"vih_act_009_9", 1}, {"vih_act_010_9", 1}, {"vih_act_035_2", 1},
            {"vih_act_036_2", 1}, {"vih_act_037_2", 1}, {"vih_act_038_2", 1}}},
      });
}

TEST(Vih2015, RowsThirtyNineToFortyTwoTakeTheFirstMatchForEachGroup) {
  // Rows 39 to 42 are tried in order, and a group's case goes to the first that fits. A64X6 with
  // A64X4 therefore counts in row 39 and not in row 40, yet the mark column 7 is filled in both.
  // HSH starts at column 1 and TRA at column 4, so the man with both is placed once for each, in
  // row 41. Band 2 has no case column, which is why the man of 116 shows up in column 7 alone.
  expect_cases(
      VihEra::Year2015,
      {
          {"first match", man(130, {"DA64X6 HSH", "DA64X4    "}),
           {{"vih_act_001_17", 1}, {"vih_act_003_17", 1}, {"vih_act_039_2", 1}}},
          {"mark columns by themselves", man(130, {"DA64X6 HSH", "DA64X4    ", "DU317  1  "}),
           {{"vih_act_001_17", 1}, {"vih_act_001_18", 1}, {"vih_act_003_17", 1}, {"vih_act_003_18", 1},
            {"vih_act_039_2", 1}, {"vih_act_039_7", 1}, {"vih_act_040_7", 1}}},
          {"a woman of TRA", woman(165, {"DA549  TRA"}), {{"vih_act_042_6", 1}}},
          {"a man of both groups, placed once in each", man(120, {"DA64X1 HSH", "DA549  TRA"}),
           {{"vih_act_004_15", 1}, {"vih_act_041_1", 1}, {"vih_act_041_4", 1}}},
          {"band 2 counts only in the mark columns", man(116, {"DA64X6 HSH", "DU317  1  "}),
           {{"vih_act_001_13", 1}, {"vih_act_001_14", 1}, {"vih_act_039_7", 1}}},
      });
}

TEST(Vih2016, InfectionScreeningAndPregnancyRows) {
  // The type letter matters by row: an R item with the mark is treated in row 4 but not in row 8.
  // Contacts have columns of their own, 21 and 22, and column 21 counts even for a sex that has no
  // case column. The last two cases lie on either side of the newborn limit, 51 and 52.
  expect_cases(
      VihEra::From2016,
      {
          {"R A540 is no treated case of row 8", woman(120, {"RA540     ", "DU317  1  "}), {}},
          {"R A64X4 is one of row 4", woman(120, {"RA64X4    ", "DU317  1  "}), {{"vih_act_004_6", 1}}},
          {"row 3's treated contact takes A64X9 of any type", woman(130, {"RA64X9 ITS", "DZ202     ", "DU317  1  "}),
           {{"vih_act_003_8", 1}, {"vih_act_003_22", 1}}},
          {"another sex still counts its contacts", rec("sexo=X edad=130", {"DA64X6    ", "DZ202     "}),
           {{"vih_act_002_21", 1}}},
          {"row 10 in its case column", woman(115, {"DU130  PV "}), {{"vih_act_010_3", 1}}},
          {"A519 with PV in rows 7 and 9", woman(130, {"DA519  PV "}), {{"vih_act_007_7", 1}, {"vih_act_009_7", 1}}},
          {"syndrome of a key population only in row 1", man(130, {"DA64X6 PV ", "DA64X9 ITS", "DZ000  HSH"}),
           {{"vih_act_001_17", 1}, {"vih_act_079_2", 1}}},
          {"row 43 at 60 years", man(165, {"RO987     ", "DU310  TAR"}),
           {{"vih_act_043_5", 1}, {"vih_act_043_6", 1}, {"vih_act_043_7", 1}}},
          {"row 43 at 18 years", man(120, {"RO987     ", "DU310  TAR"}),
           {{"vih_act_043_3", 1}, {"vih_act_043_5", 1}, {"vih_act_043_6", 1}, {"vih_act_043_7", 1}}},
          {"the narrow test ignores the Z349 lab", woman(130, {"DZ349  2  ", "DU310  TAR"}), {{"vih_act_043_4", 1}}},
          {"the wide one does not", woman(130, {"DZ349  2  ", "D86592 RP "}), {{"vih_act_039_4", 1}, {"vih_act_039_6", 1}}},
          {"newborn at 51 days-code", man(51, {"DZ205     "}), {{"vih_act_050_1", 1}}},
          {"not at 2 months", man(52, {"DZ205     "}), {}},
      });
}

TEST(Vih2016, TheEthnicityRangeFollowsTheYearOfThePeriodStart) {
  // The record stays the same, a woman of 120 with Z7172, so the column is 3 in each case and only
  // the row moves. Code 58 falls in row 22 for a period starting in 2017 and in row 18 for one
  // starting in 2018, while 81 is in row 18 already in 2017.
  const struct {
    const char* cod_etni;
    int start;
    const char* cell;
  } cases[] = {{"58", 201703, "vih_act_022_3"}, {"58", 201803, "vih_act_018_3"}, {"81", 201703, "vih_act_018_3"},
               {"''", 201703, "vih_act_022_3"}, {"''", 201903, "vih_act_022_3"}, {"60", 202001, "vih_act_018_3"}};
  // The whole map is compared, so the case also shows that the record is not counted under two
  // ethnicity rows.
  for (const auto& c : cases)
    EXPECT_EQ(counted(VihEra::From2016, {woman(120, {"DZ7172    "}, std::string("cod_etni=") + c.cod_etni)}, c.start),
              (fixtures::RuleTotals{{c.cell, 1}}))
        << c.cod_etni << " " << c.start;
}

TEST(Vih2016, KeyPopulationsFirstMatchesAndBrigades) {
  // Ends in an open "servicio=" to which a case adds N or C. It names a fichafam of its own, which
  // keeps the default APP sheet out of the record.
  const std::string hc = "fichafam=HC00000001 servicio=";
  // Here too the rows are tried in order for each group: N leads to row 71 and C to row 72, but
  // Z704 sends the same record to row 76. PV moves A549 from row 84 to row 83, and A528 without it
  // ends in row 85. The treated and contact columns do not take part in this choice, so they can
  // fill beside the case column. The brigade cases depend on the batch VHM, and the person of 111
  // shows the lower age limit.
  expect_cases(
      VihEra::From2016,
      {
          {"attended, new at the service", man(140, {"DZ115  HSH"}, hc + "N"), {{"vih_act_071_2", 1}}},
          {"continuing", man(140, {"DZ115  HSH"}, hc + "C"), {{"vih_act_072_2", 1}}},
          {"with Z704 it falls to row 76", man(140, {"DZ115  HSH", "DZ704     "}, hc + "N"), {{"vih_act_076_2", 1}}},
          {"both groups placed once each", man(120, {"DZ115  HSH", "DZ000  TRA"}, hc + "N"),
           {{"vih_act_071_1", 1}, {"vih_act_071_4", 1}}},
          {"treatment by the group's own marker", man(120, {"DU310  1  ", "RB24X  HSH", "DZ000  TAR"}),
           {{"vih_act_075_1", 1}}},
          {"key population of band 2 only in the columns without band", woman(115, {"DA64X4 TS ", "DU317  1  "}),
           {{"vih_act_065_10", 1}}},
          {"TS of a man is no group", man(130, {"DA64X4 TS "}), {}},
          {"TTS of any sex", woman(130, {"DA64X4 TTS"}), {{"vih_act_065_8", 1}}},
          {"PV puts A549 in row 83", man(120, {"DA549  PV ", "DZ000  HSH"}), {{"vih_act_083_1", 1}}},
          {"without it in row 84", man(120, {"DA549     ", "DZ000  HSH"}), {{"vih_act_084_1", 1}}},
          {"A528 without PV falls to row 85", man(120, {"DA528     ", "DZ000  HSH"}), {{"vih_act_085_1", 1}}},
          {"treated and contacts outside the first match", woman(140, {"DA64X1 TRA", "DZ202     ", "DU317  1  "}),
           {{"vih_act_082_5", 1}, {"vih_act_082_8", 1}, {"vih_act_082_9", 1}, {"vih_act_082_10", 1}}},
          {"a contact of row 81 wants D A64X4", man(130, {"RA64X4 HSH", "DZ202     "}), {}},
          {"brigade", woman(120, {"D86780 HSH", "DZ000  TTS"}, "nom_lote=VHM"),
           {{"vih_bm_003_2", 1}, {"vih_bm_009_6", 1}}},
          {"an RP test counts in both rows", woman(165, {"D86703 RP ", "DZ000  HTS"}, "nom_lote=VHM"),
           {{"vih_bm_007_4", 1}, {"vih_bm_008_4", 1}}},
          {"no brigade under 12", woman(111, {"D86780 HSH"}, "nom_lote=VHM"), {}},
          {"another batch", woman(120, {"D86780 HSH"}, "nom_lote=VH1"), {}},
      });
}

}  // namespace
}  // namespace vok::talvero
