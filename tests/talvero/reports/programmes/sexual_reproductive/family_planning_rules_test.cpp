// The family-planning counting rules through the rule test runner: the method pairs, the
// Z302 rows, the care-unit rows, the fertile-age rows and the lab sums, record by record.

#include <gtest/gtest.h>

#include <set>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/sexual_reproductive/r_planif_fto.h"
#include "tests/talvero/reports/programmes/sexual_reproductive/counter_cells.h"

namespace vok::talvero {
namespace {

using fixtures::RuleTotals;
using testing::counter_cell;

// Ties the shared one-record helper to this report's rules. The result holds the nonzero cells
// alone, so a case with an empty expectation asserts that the record counts nowhere.
RuleTotals counted(const std::string& fields, const std::vector<std::string>& slots) {
  return testing::counted(r_planif_fto_rules(), fields, slots);
}
std::string cell(int row, int col) { return counter_cell("planif_act", row, col); }

// Methods take rows in pairs: the odd row counts the record once, the even row adds the lab of the
// slot after the method code. At age 125, D58300 followed by lab 3 gives 1 in row 1 and 3 in row
// 2. Age picks the column, and one age can use two: at 125 a Z302 with a blank lab goes to column
// 3, with lab 2 to column 4.
TEST(FamilyPlanningReportRules, EachRecordCountsInTheCellsItsRulesGive) {
  const struct {
    const char* what;
    std::string fields;
    // Position matters. With Z305 in slots 1 and 3 the labs of slots 2 and 4 are added: 1C gives 1
    // and TS gives nothing, so row 2 gets 1 while row 1 still counts the record once. A code in
    // slot 6 has no following slot and leaves its quantity row empty.
    std::vector<std::string> slots;
    // Lists each nonzero cell, not just the one a case is about, so an extra count fails too. For
    // C0009 in slots 2 and 5 with U0033 that is one record in (37,1) and 2 + 4 = 6 in (37,2);
    // without U0033 it is nothing.
    RuleTotals expected;
  } cases[] = {
      {"pill at 125, next lab 3", "edad=125 sexo=F", {"D58300    ", "DZ000  3  "}, {{cell(1, 3), 1}, {cell(2, 3), 3}}},
      {"pill at 117", "edad=117 sexo=F", {"D58300    ", "DZ000  3  "}, {{cell(1, 1), 1}, {cell(2, 1), 3}}},
      {"pill at 160", "edad=160 sexo=F", {"D58300    ", "DZ000  3  "}, {{cell(1, 7), 1}, {cell(2, 7), 3}}},
      {"pill at 199", "edad=199 sexo=F", {"D58300    ", "DZ000  3  "}, {{cell(1, 7), 1}, {cell(2, 7), 3}}},
      {"pill at 111: no bracket", "edad=111 sexo=F", {"D58300    ", "DZ000  3  "}, {}},
      {"a type P pill is no pill", "edad=125 sexo=F", {"P58300    ", "DZ000  3  "}, {}},
      {"a decimal lab", "edad=125 sexo=F", {"D58300    ", "DZ000  1.5"}, {{cell(1, 3), 1}, {cell(2, 3), 1.5}}},
      {"U161 at 111", "edad=111 sexo=F", {"DZ3003    ", "DU161     "}, {{cell(3, 9), 1}}},
      {"both codes of pair 2", "edad=120 sexo=F", {"DZ3043    ", "DZ3003    ", "DU161     "},
       {{cell(3, 3), 1}, {cell(3, 4), 1}, {cell(3, 9), 1}}},
      {"man in pair 6, next lab 2", "edad=125 sexo=M", {"DZ000     ", "DZ3008    ", "DZ000  2  ", "DZ33X5    "},
       {{cell(11, 3), 1}, {cell(12, 3), 2}}},
      {"man in pair 7: quantity only", "edad=140 sexo=M", {"DZ3009    ", "DZ000  5  "}, {{cell(14, 5), 5}}},
      {"slot 6 has no next slot", "edad=130 sexo=F", {"DZ000  4  ", "", "", "", "", "DZ3006    "}, {{cell(9, 5), 1}}},
      {"11981 without Z3006 or Z3046 is not column 9", "edad=130 sexo=F", {"D11981    ", "DU161     "}, {{cell(9, 5), 1}}},
      {"a code in slots 1 and 3 adds both next labs", "edad=113 sexo=F",
       {"DZ305     ", "DZ000  1C ", "DZ305     ", "DZ000  TS "}, {{cell(1, 2), 1}, {cell(2, 2), 1}}},
      {"Z302 with lab 2", "edad=125 sexo=F", {"DZ302  2  "}, {{cell(15, 4), 1}}},
      {"Z302 with a blank lab", "edad=125 sexo=F", {"DZ302     "}, {{cell(15, 3), 1}}},
      {"a type P Z302 before it stops the even column", "edad=125 sexo=F", {"PZ302     ", "DZ302  2  "}, {}},
      {"a man's Z302 and Z33X8", "edad=140 sexo=M", {"DZ302     ", "DZ33X8    "}, {{cell(16, 5), 1}}},
      {"a woman's Z302 and Z33X8", "edad=140 sexo=F", {"DZ302     ", "DZ33X8    "}, {{cell(15, 5), 1}, {cell(16, 10), 1}}},
      {"99402 with Z3091, man at 160", "edad=160 sexo=M", {"D99402    ", "DZ3091 3  "},
       {{cell(21, 6), 1}, {cell(22, 6), 1}}},
      {"Z3091 with lab 3, woman at 160", "edad=160 sexo=F", {"DZ3091 3  "}, {{cell(33, 4), 1}, {cell(34, 4), 3}}},
      {"Z3092 with a letter lab", "edad=118 sexo=F", {"DZ3092 A  "}, {{cell(35, 2), 1}}},
      {"VIF at care unit 301613", "edad=140 sexo=F cod_servsa=301613", {"DU140  VIF", "DR456     "},
       {{cell(25, 5), 1}, {cell(26, 5), 1}}},
      {"VIF at another care unit", "edad=140 sexo=F cod_servsa=301614", {"DU140  VIF", "DR456     "}, {}},
      {"Z7171 at 110", "edad=110 sexo=F", {"DZ7171    "}, {{cell(27, 1), 1}}},
      {"Z7171 at 149", "edad=149 sexo=F", {"DZ7171    "}, {{cell(27, 1), 1}}},
      {"Z7171 at 150", "edad=150 sexo=F", {"DZ7171    "}, {}},
      {"Z7171 at 109", "edad=109 sexo=F", {"DZ7171    "}, {}},
      {"Z7171 with lab TS", "edad=120 sexo=F", {"DZ7171    ", "DZ000  TS "}, {}},
      {"Z7171 with Z359", "edad=120 sexo=F", {"DZ7171    ", "RZ3591    "}, {}},
      {"86703 PRA with Z7172", "edad=120 sexo=F", {"D86703 PRA", "DZ7172    "},
       {{cell(28, 1), 1}, {cell(29, 1), 1}, {cell(30, 1), 1}}},
      {"B24X with a method of any type", "edad=120 sexo=F", {"DB24X     ", "RZ3049    "}, {{cell(32, 1), 1}}},
      {"C0009 in slots 2 and 5 with U0033", "sexo=X", {"DZ000     ", "DC0009 2  ", "DU0033    ", "", "DC0009 4  "},
       {{cell(37, 1), 1}, {cell(37, 2), 6}}},
      {"C0009 without U0033", "sexo=X", {"DZ000     ", "DC0009 2  ", "", "", "DC0009 4  "}, {}},
      {"U307 lab 2, 58301, 11982", "edad=0", {"DU307  2  ", "D58301    ", "D11982    "},
       {{cell(38, 2), 1}, {cell(39, 1), 1}, {cell(40, 1), 1}}},
  };
  // The loop goes on after a mismatch, and the printed description says which record failed.
  for (const auto& c : cases) EXPECT_EQ(counted(c.fields, c.slots), c.expected) << c.what;
}

// Checks rules and cell map against each other in both directions, so a rule added without a place
// on the sheet, or a place added without a rule, fails here.
TEST(FamilyPlanningReportRules, EveryCellOfTheMapButColumnNineOfRows15And16HasOneRule) {
  const RuleTable table = RuleTable::parse("r_planif_fto.rules", r_planif_fto_rules());
  std::set<std::string> targets;
  for (const CountingRule& rule : table.rules) {
    // Has to stop the test on failure, because the next line reads targets[0].
    ASSERT_EQ(rule.targets.size(), 1u);
    // insert reports false for a cell that is already in the set, which is how two rules for one
    // cell are caught.
    EXPECT_TRUE(targets.insert(rule.targets[0]).second) << rule.targets[0];
  }
  size_t mapped = 0;
  for (uint32_t r = 1; r <= family_planning::kRows; ++r)
    for (uint32_t c = 1; c <= family_planning::kColumns; ++c) {
      if (!family_planning::sheet_cell(r, c)) continue;
      ++mapped;
      // Column 9 of rows 15 and 16 has a place on the sheet but no rule, so the report writes 0
      // there.
      const bool no_rule = (r == 15 || r == 16) && c == 9;
      EXPECT_EQ(targets.count(cell(static_cast<int>(r), static_cast<int>(c))), no_rule ? 0u : 1u) << r << "," << c;
    }
  EXPECT_EQ(mapped, family_planning::kMappedCells);
  // The loop has found the mapped cells, less the two without a rule, among the targets. An equal
  // size therefore leaves no room for a rule whose cell the map doesn't place, and whose count
  // would never reach the sheet.
  EXPECT_EQ(targets.size(), family_planning::kMappedCells - 2);
}

}  // namespace
}  // namespace vok::talvero
