// The maternal-perinatal counting rules through the rule test runner: the prenatal-care
// block, record by record, and the table's cells against the cell map.

#include <gtest/gtest.h>

#include <set>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/sexual_reproductive/r_matern_fto.h"
#include "tests/talvero/reports/programmes/sexual_reproductive/counter_cells.h"

namespace vok::talvero {
namespace {

using fixtures::RuleTotals;
using testing::counter_cell;

RuleTotals counted(const std::string& fields, const std::vector<std::string>& slots) {
  return testing::counted(r_matern_fto_rules(), fields, slots);
}
std::string cell(int row, int col) { return counter_cell("mater_act", row, col); }

TEST(MaternalReportRules, ThePrenatalBlockCountsWomenByAgeRow) {
  const struct {
    const char* what;
    std::string fields;
    std::vector<std::string> slots;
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
      {"VIF screening with a lab G", "edad=140 sexo=F", {"DU140  VIF", "DZ000  G  "}, {{cell(4, 13), 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(counted(c.fields, c.slots), c.expected) << c.what;
}

TEST(MaternalReportRules, EveryRuleCountsOneCellOfTheMap) {
  const RuleTable table = RuleTable::parse("r_matern_fto.rules", r_matern_fto_rules());
  std::set<std::string> targets;
  for (const CountingRule& rule : table.rules) {
    ASSERT_EQ(rule.targets.size(), 1u);
    EXPECT_TRUE(targets.insert(rule.targets[0]).second) << rule.targets[0];
  }
  for (int row = 1; row <= 4; ++row)
    for (int col = 2; col <= 33; ++col) EXPECT_EQ(targets.count(cell(row, col)), 1u) << row << "," << col;
}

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
