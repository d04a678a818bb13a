// The counting rules of the staff activities (40b), column by column, through the rule
// test runner.

#include <gtest/gtest.h>

#include "talvero/reports/staff/r_prof_40b.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

// Runs the 40b column rules on one record per case, without a workbook or catalogs. Each case
// names only its non-zero columns and the loop expects 0 in the others, so a code that also lands
// in a wrong column fails.
TEST(StaffActivityRules, EachColumnCountsItsCodesAndSumsTheirLabValues) {
  const struct {
    const char* what;
    std::vector<std::string> slots;
    std::map<std::string, double> counts;  // the columns that are not 0
  } cases[] = {
      {"a list 1 code counts once a record, each slot's lab value adds",
       {"DU753  5  ", "PC0001 2  ", "RU7533 1.5"}, {{"col001", 1}, {"col002", 8}}},
      {"a list 2 code", {"DU122  3  ", "DU122  4  "}, {{"col003", 1}, {"col004", 7}}},
      {"C0009 and C0010", {"DC0009 10 ", "DC0010 A  "}, {{"col005", 1}, {"col006", 10}, {"col007", 1}}},
      {"the single codes", {"DC7001    ", "PC7003    ", "R99344    "}, {{"col010", 1}, {"col011", 1}, {"col012", 1}}},
      {"a longer or shorter code is another code", {"DU7534    ", "DU75      ", "DC00091   "}, {}},
      {"no code", {}, {}},
  };
  for (const auto& c : cases) {
    const fixtures::RuleTotals totals = fixtures::run_rules(r_prof_40b_rules(), {rec("", c.slots)});
    // The loop below visits only the columns returned, so a dropped column would go unnoticed
    // without this count.
    EXPECT_EQ(totals.size(), 12u);
    for (const auto& [column, total] : totals) {
      const auto expected = c.counts.find(column);
      // In the first case the lab values 5, 2 and 1.5 must give 8 in col002, not 8.5, while col001
      // stays 1 for three matching slots.
      EXPECT_EQ(total, expected == c.counts.end() ? 0 : expected->second) << c.what << ": " << column;
    }
  }
}

}  // namespace
}  // namespace vok::talvero
