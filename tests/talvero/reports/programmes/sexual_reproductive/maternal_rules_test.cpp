// The maternal-perinatal counting rules through the rule test runner: the prenatal-care
// block, record by record, and the table's cells against the cell map.

#include <gtest/gtest.h>

#include <map>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/sexual_reproductive/r_matern_fto.h"
#include "tests/talvero/reports/programmes/sexual_reproductive/counter_cells.h"

namespace vok::talvero {
namespace {

using fixtures::RuleTotals;
using testing::counter_cell;

// Runs one record through this report's rules and returns the nonzero cells, which may belong to
// mater_act, categoria or personal.
RuleTotals counted(const std::string& fields, const std::vector<std::string>& slots) {
  return testing::counted(r_matern_fto_rules(), fields, slots);
}
std::string cell(int row, int col) { return counter_cell("mater_act", row, col); }

// The prenatal cells take their row from the age: 105 goes to row 1, 112 to row 2, 120 and 125 to
// row 3, 130 to row 4, while 104 and 160 fall outside. Other blocks keep their own limits: a
// delivery at 170 still counts in personal(4,35), and a home visit at 170 in column 143, where the
// row doesn't stand for an age.
TEST(MaternalReportRules, ThePrenatalBlockCountsWomenByAgeRow) {
  const struct {
    const char* what;
    // A field left out is part of the case: the births and the newborn's P21 also count for a
    // record without a sex and with age 0.
    std::string fields;
    // Labs aren't compared alike: for Z3591 the lab 01 is not 1, so column 2 stays empty, but
    // 99411 accepts 06 as 6. The first slot with a code can decide for the rest: a type P 99411 in
    // slot 1 keeps the valid one in slot 3 from counting. The type letter is no part of the code,
    // so PZ000 with EMG isn't taken for a perinatal P code, while PP210 with RF is.
    std::vector<std::string> slots;
    // Amounts can exceed 1: Z370 adds one live birth and Z372 two, so categoria(4,42) becomes 3.
    // Labs can also cancel or redirect a count: AE takes a delivery out of personal(4,35), and
    // with ST it counts in column 44 instead. A referral needs a single RF item; ODO sends it to
    // column 149, no destination to column 113, and two RF items count nowhere.
    RuleTotals expected;
  } cases[] = {
      {"first check at 125", "edad=125 sexo=F", {"DZ3591 1  "}, {{cell(3, 2), 1}, {cell(3, 5), 1}}},
      {"two trimesters", "edad=112 sexo=F", {"DZ3591 1  ", "DZ3592 1  "}, {{cell(2, 2), 1}, {cell(2, 3), 1}, {cell(2, 5), 1}}},
      {"at 105", "edad=105 sexo=F", {"DZ3493 6  "}, {{cell(1, 5), 1}, {cell(1, 6), 1}}},
      {"a man", "edad=125 sexo=M", {"DZ3591 1  "}, {}},
      {"at 104", "edad=104 sexo=F", {"DZ3591 1  "}, {}},
      {"at 160", "edad=160 sexo=F", {"DZ3591 1  "}, {}},
      {"lab 01 is not 1", "edad=130 sexo=F", {"DZ3591 01 "}, {{cell(4, 5), 1}}},
      {"99411 with lab 06", "edad=130 sexo=F", {"D99411 06 "}, {{cell(4, 10), 1}}},
      {"a type P 99411 first", "edad=130 sexo=F", {"P99411 2  ", "DZ000     ", "D99411 6  "}, {}},
      {"U2601 with N870 and G", "edad=120 sexo=F", {"DU2601    ", "DN870  G  "}, {{cell(3, 16), 1}}},
      {"U2601 with N870, G and PC", "edad=120 sexo=F", {"DU2601    ", "DN870  G  ", "DZ000  PC "}, {}},
      {"untimed pregnancy with PC", "edad=120 sexo=F", {"DZ359  PC "}, {{cell(3, 19), 1}}},
      {"untimed pregnancy with PC and 88141", "edad=120 sexo=F", {"DZ359  PC ", "P88141    "}, {}},
      {"third trimester at check 6 with PC", "edad=120 sexo=F", {"DZ3593 6  ", "DZ000  PC "},
       {{cell(3, 5), 1}, {cell(3, 6), 1}, {cell(3, 19), 1}}},
      {"a second-trimester code with 81007", "edad=120 sexo=F", {"DZ3592    ", "D81007    "}, {{cell(3, 5), 1}, {cell(3, 25), 1}}},
      {"a second-trimester code with 81007 RP", "edad=120 sexo=F", {"DZ3592    ", "D81007 RP "},
       {{cell(3, 5), 1}, {cell(3, 25), 1}, {cell(3, 27), 1}}},
      {"ultrasound of any type", "edad=120 sexo=F", {"P76805 2  "}, {{cell(3, 21), 1}}},
      {"EC2 with a first-trimester code", "edad=120 sexo=F", {"DZ3591 EC2"}, {{cell(3, 5), 1}}},
      {"EC1 with a first-trimester code", "edad=120 sexo=F", {"DZ3591 EC1"}, {{cell(3, 5), 1}, {cell(3, 20), 1}}},
      {"a delivery at 170 without AE", "edad=170 sexo=F", {"DO800  "}, {{"personal(4,35)", 1}}},
      {"a delivery with AE", "edad=170 sexo=F", {"DO800  ", "DZ000  AE "}, {}},
      {"a delivery with AE and ST", "edad=170 sexo=F", {"DO800  ST ", "DZ000  AE "}, {{cell(1, 44), 1}}},
      {"births of any sex and age", "edad=0", {"DZ370  ", "DZ372  "}, {{"categoria(4,42)", 3}}},
      {"Z373", "edad=120 sexo=F", {"DZ373  "}, {{"categoria(4,42)", 1}, {"categoria(4,43)", 1}, {cell(1, 52), 1}}},
      {"twins at home with ST and FAM", "edad=0", {"DZ372  AE ", "DZ000  ST ", "DZ000  FAM"},
       {{cell(1, 45), 2}, {cell(3, 45), 2}}},
      {"a puerperal check with FAM and TRA", "edad=120 sexo=F", {"DZ390  FAM", "DZ000  TRA"},
       {{cell(3, 44), 1}, {cell(3, 47), 1}}},
      {"a delivery at 110", "edad=110 sexo=F", {"DO820  "}, {{"personal(4,35)", 1}, {cell(1, 51), 1}, {cell(1, 59), 1}}},
      {"a delivery at 115", "edad=115 sexo=F", {"DO809  "}, {{"personal(4,35)", 1}, {cell(1, 58), 1}}},
      {"A155 G without O980", "edad=120 sexo=F", {"DA155  G  "}, {}},
      {"A155 G with O980", "edad=120 sexo=F", {"DA155  G  ", "DO980  "}, {{cell(3, 79), 1}}},
      {"O200 and O209", "edad=112 sexo=F", {"DO200  ", "DO209  "}, {{cell(2, 68), 1}}},
      {"a boy of 12 days with P21", "edad=12 sexo=M", {"DP210  "}, {{cell(1, 83), 1}}},
      {"age 0 with P21", "edad=0", {"DP210  "}, {{cell(1, 83), 1}}},
      {"a type P P21", "edad=12 sexo=M", {"PP210  "}, {}},
      {"SF1 in pregnancy", "edad=125 sexo=F", {"DZ3591    ", "DZ298  SF1"}, {{cell(3, 5), 1}, {cell(3, 89), 1}}},
      {"SF1 at 165", "edad=165 sexo=F", {"DZ3591    ", "DZ298  SF1"}, {}},
      {"SF1 with a lab G", "edad=125 sexo=F", {"DZ000  G  ", "DZ298  SF1"}, {{cell(3, 89), 1}}},
      {"SF7 and SF1 with P", "edad=125 sexo=F", {"DZ298  SF7", "DZ298  SF1", "DZ000  P  "}, {{cell(3, 91), 1}}},
      {"a referral to dentistry", "edad=130 sexo=F", {"DZ359  RF ", "DZ000  ODO"}, {{"categoria(3,149)", 1}}},
      {"a referral with no destination", "edad=130 sexo=F", {"DZ359  RF "}, {{"categoria(3,113)", 1}}},
      {"two referral items", "edad=130 sexo=F", {"DZ359  RF ", "DZ359  RF "}, {}},
      {"an obstetric emergency", "edad=120 sexo=F", {"DO800  EMG"},
       {{"personal(4,35)", 1}, {"categoria(3,102)", 1}}},
      {"a perinatal referral at 100", "edad=100 sexo=F", {"PP210  RF "}, {{"categoria(3,105)", 1}}},
      {"an emergency whose only P is a type letter", "edad=100 sexo=F", {"PZ000  EMG"}, {}},
      {"an HIV test of any type in the second trimester", "edad=120 sexo=F", {"DZ3592    ", "P86703 PRA", "DZ7171 1  "},
       {{cell(3, 5), 1}, {cell(3, 115), 1}}},
      {"the same with Z7171 lab 2", "edad=120 sexo=F", {"DZ3592    ", "P86703 PRA", "DZ7171 2  "}, {{cell(3, 5), 1}}},
      {"86592 needs Z359 lab 1", "edad=120 sexo=F", {"DZ3591    ", "D86592    "}, {{cell(3, 5), 1}}},
      {"a puerperal syphilis test reactive", "edad=120 sexo=F", {"D86592 RP ", "DZ000  P  "},
       {{cell(3, 134), 1}, {cell(3, 135), 1}}},
      {"Z0174 with P and 59430", "edad=120 sexo=F", {"DZ0174    ", "DZ000  P  ", "D59430    "}, {{cell(3, 132), 1}}},
      {"U2641 RP with RMA", "edad=120 sexo=F", {"DU2641 RP ", "DZ000  RMA"}, {{cell(3, 140), 1}}},
      {"a home visit at 170", "edad=170 sexo=F", {"D99344    ", "DZ359     "}, {{cell(1, 143), 1}}},
      {"a home visit with Z392 and G", "edad=170 sexo=F", {"D99344    ", "DZ392     ", "DZ000  G  "},
       {{cell(1, 143), 1}, {cell(2, 143), 1}}},
      {"VIF screening with a lab G", "edad=140 sexo=F", {"DU140  VIF", "DZ000  G  "}, {{cell(4, 13), 1}}},
  };
  // The totals are compared as a whole, so a count in a neighbouring column or another array fails
  // the case as well.
  for (const auto& c : cases) EXPECT_EQ(counted(c.fields, c.slots), c.expected) << c.what;
}

// Columns 126 to 128 count from the period ending in July 2015 on.
TEST(MaternalReportRules, TheHepatitisColumnsCountFromJuly2015) {
  // One record serves all three periods, so a difference in the result can come from the period
  // alone. Age 120 puts it in row 3.
  const std::vector<fixtures::Line> record = {fixtures::rec("edad=120 sexo=F", {"DZ359  1  ", "DZ0174    "})};
  // Periods are year and month as one number, so they compare in time order across years: 201901
  // is greater than 201507. The same value as start and end makes a period of one month.
  const auto in_period = [&](int end) {
    return fixtures::nonzero(fixtures::run_rules(r_matern_fto_rules(), record, {.period_start = end, .period_end = end}));
  };
  // The empty result also shows that this record counts in no other column, which lets the next
  // two checks expect exactly one cell.
  EXPECT_EQ(in_period(201506), RuleTotals{});
  EXPECT_EQ(in_period(201507), (RuleTotals{{cell(3, 126), 1}}));
  EXPECT_EQ(in_period(201901), (RuleTotals{{cell(3, 126), 1}}));
}

// Each rule counts one target; the prenatal and morbidity columns have one rule per age
// row, and only the birth columns add up several rules in one cell.
TEST(MaternalReportRules, TheTableNamesTheCellsOfItsBlocks) {
  const RuleTable table = RuleTable::parse("r_matern_fto.rules", r_matern_fto_rules());
  // Counts the rules per target. Looking up a missing cell with [] inserts it with 0, so a cell
  // without a rule fails the checks for 1, 2 or 3 below.
  std::map<std::string, int> rules_of;
  for (const CountingRule& rule : table.rules) {
    // Stops the test before targets[0] is read from a rule without a target.
    ASSERT_EQ(rule.targets.size(), 1u);
    ++rules_of[rule.targets[0]];
  }
  for (int row = 1; row <= 4; ++row) {
    for (int col = 2; col <= 33; ++col) EXPECT_EQ(rules_of[cell(row, col)], 1) << row << "," << col;
    for (int col = 67; col <= 82; ++col) EXPECT_EQ(rules_of[cell(row, col)], 1) << row << "," << col;
    // Several rules may share a birth cell because they add different amounts: one record with
    // Z372 adds 2 to column 45, not 1.
    for (const int col : {45, 46, 48, 49}) EXPECT_EQ(rules_of[cell(row, col)], 3) << row << "," << col;
  }
  EXPECT_EQ(rules_of["categoria(4,42)"], 3);
  EXPECT_EQ(rules_of["categoria(4,43)"], 2);
  EXPECT_EQ(rules_of["personal(4,35)"], 1);
  // Asks with count, which inserts nothing. The lookups above touch none of these columns, so an
  // entry found here can come just from a rule.
  for (const int col : {34, 40, 41, 50, 57, 60, 63, 64, 65, 66}) EXPECT_EQ(rules_of.count(cell(1, col)), 0u) << col;
}

// Pins the map by sample cells with fixed sheet positions, so an edit that shifts a block is
// noticed. The prenatal block is moved nine rows down and one column right at both its ends: (1,2)
// goes to row 10, column 3, and (4,33) to row 13, column 34. That shift doesn't carry over to
// other blocks: (4,125), (4,142) and (4,151) all land in sheet row 56.
TEST(MaternalReportRules, TheCellMapPlacesEachCounterCell) {
  const struct {
    uint32_t row, col, sheet_row, sheet_col;
  } cases[] = {
      {3, 149, 44, 32}, {1, 149, 42, 32}, {2, 70, 32, 9}, {4, 151, 56, 13}, {4, 125, 56, 14}, {1, 2, 10, 3},
      {4, 33, 13, 34},  {1, 50, 18, 23},  {1, 66, 25, 29}, {1, 144, 29, 26}, {1, 87, 35, 26}, {2, 143, 50, 35},
      {2, 148, 53, 35}, {4, 142, 56, 31}, {4, 82, 36, 20},
  };
  for (const auto& c : cases) {
    const auto at = maternal::sheet_cell(c.row, c.col);
    // Has to hold before at is dereferenced below; a cell without a place ends the test here and
    // names its row and column.
    ASSERT_TRUE(at.has_value()) << c.row << "," << c.col;
    EXPECT_EQ(at->row, c.sheet_row) << c.row << "," << c.col;
    EXPECT_EQ(at->col, c.sheet_col) << c.row << "," << c.col;
  }
  // Never written: column 1, the columns without a line, row 4 of the three-row block and
  // rows 3 and 4 of the home visits.
  for (const auto& [row, col] : std::vector<std::pair<uint32_t, uint32_t>>{
           {1, 1}, {1, 34}, {1, 40}, {1, 88}, {1, 136}, {1, 152}, {4, 102}, {3, 143}, {2, 50}})
    EXPECT_FALSE(maternal::sheet_cell(row, col).has_value()) << row << "," << col;
}

}  // namespace
}  // namespace vok::talvero
