// The out-of-schedule sheet's 102 rules, record by record through the rule test runner:
// the codes each column takes, its age bounds, the marker after a code and its number, the
// group form of a marker, the target-group and risk conditions.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "talvero/reports/immunization/r_inmun_fto_fe.h"
#include "talvero/records/rule_plan.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

const RuleTable& table() { return out_of_schedule_rules(); }

TEST(OutOfScheduleRules, TheTableHoldsItsRulesAndColumns) {
  EXPECT_EQ(table().rules.size(), 102u);
  const RulePlan plan(table());
  EXPECT_EQ(plan.target_count(), 69u);
  for (uint32_t c = 1; c <= 69; ++c) EXPECT_TRUE(plan.target_number(fmt::format("col{:03}", c))) << c;
}

TEST(OutOfScheduleRules, EachRecordCountsInItsColumns) {
  struct Case {
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals expected;
  };
  const std::vector<Case> cases = {
      // a code pair counts once per code, a rule with either code once
      {"edad=110", {"D90585 1  ", "DZ232  D1 "}, {{"col001", 2}, {"col002", 1}}},
      {"edad=110", {"D90585 1  ", "DZ001  CE "}, {{"col002", 1}}},
      // the number of the marker after 90657: "3  " reads 3, "D3 " reads 0
      {"edad=57", {"D90657 3  "}, {{"col034", 1}}},
      {"edad=57", {"D90657 D3 "}, {}},
      // a group as the dose's own marker or as DU with the marker in another slot
      {"edad=120", {"D90657 DU ", "DZ001  PNP"}, {{"col035", 1}, {"col058", 1}}},
      {"edad=120", {"DZ2511 TS "}, {{"col035", 1}, {"col063", 1}}},
      // diphtheria-tetanus of pregnant women and of anyone else, and a fourth dose
      {"edad=120 sexo=F", {"DZ2781 2  ", "DZ001  G  "}, {{"col056", 1}}},
      {"edad=120 sexo=M", {"DZ2781 2  "}, {{"col052", 1}}},
      {"edad=30", {"DZ2781 4  "}, {{"col054", 1}}},
      {"edad=130", {"D90717 2  "}, {{"col043", 1}}},
      {"edad=110", {"DZ251     "}, {{"col027", 1}}},
      {"edad=110", {"D90708 DU "}, {{"col065", 1}}},
      {"edad=50", {"D90708 1  "}, {{"col064", 1}}},
      {"edad=120", {"D90744 AER"}, {{"col068", 1}, {"col069", 1}}},
      {"edad=110", {"D90712 DA "}, {{"col049", 1}}},
      // the risk item opens the IPV columns of risk and closes those without Z2061
      {"edad=110", {"D90713 1  ", "RZ2061    "}, {{"col036", 1}}},
      {"edad=110", {"D90713 1  "}, {{"col004", 1}}},
      {"edad=110", {"DZ276  3  "}, {{"col023", 1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules_table(table(), {rec(c.fields, c.slots)})), c.expected)
        << c.fields << " " << ::testing::PrintToString(c.slots);
}

}  // namespace
}  // namespace vok::talvero::testing
