// The Form B counting rules: the totals of each era's table, and records in the fixture's
// one-line form through the shipped tables, read back by column.

#include "talvero/reports/immunization/formb/formb_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

constexpr const char* kComorbid = "RI10X     ";  // a type R slot of the first comorbidity list

RuleContext period(int y1, int m1, int y2, int m2) { return {y1 * 100 + m1, y2 * 100 + m2}; }

RuleTotals counted(FormBEra era, bool residence, int edad, std::vector<std::string> slots,
                   RuleContext context = period(2018, 1, 2018, 12)) {
  return fixtures::nonzero(fixtures::run_rules(formb_plan(era, residence),
                                               {rec("cod_etni=01 edad=" + std::to_string(edad), std::move(slots))}, context));
}

std::set<std::string> columns_of(const RuleTable& t) {
  std::set<std::string> out;
  for (const CountingRule& r : t.rules) out.insert(r.targets.begin(), r.targets.end());
  return out;
}

TEST(FormBRules, TotalsOfEachEra) {
  EXPECT_EQ(formb_rules_2018().rules.size(), 351u);
  EXPECT_EQ(columns_of(formb_rules_2018()).size(), 243u);
  EXPECT_FALSE(columns_of(formb_rules_2018()).contains("co116"));
  // 2017: the 225 mapped columns' rules and 17 of its own, every column co001-co235 counted.
  const std::set<std::string> y2017 = columns_of(formb_rules_2017());
  EXPECT_EQ(y2017.size(), 235u);
  EXPECT_EQ(*y2017.rbegin(), "co235");
  size_t mapped = 0;
  for (uint32_t c = 1; c <= 244; ++c) mapped += formb_2017_column(c).has_value();
  EXPECT_EQ(mapped, 225u);
  const struct {
    uint32_t from, to;
  } map[] = {{29, 0}, {30, 29}, {55, 0}, {117, 113}, {174, 170}, {187, 0}, {238, 229}, {244, 235}};
  for (const auto& m : map) EXPECT_EQ(formb_2017_column(m.from).value_or(0), m.to) << m.from;
  // The residence edition of 2018: the 2018 table with twelve rules for co168-co173.
  size_t influenza = 0;
  for (const CountingRule& r : formb_residence_rules_2018().rules) {
    const uint32_t c = static_cast<uint32_t>(std::stoul(r.targets[0].substr(2)));
    influenza += 168 <= c && c <= 173;
  }
  EXPECT_EQ(influenza, 12u);
  EXPECT_EQ(formb_residence_rules_2018().rules.size(), 351u - 12u + 12u);
}

TEST(FormBRules, RecordsOf2018) {
  const struct {
    int edad;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      {55, {"D90723 D1 "}, {{"co009", 1}}},
      {55, {"DZ276  D1 "}, {{"co009", 1}}},
      {102, {"D90657 DU ", "DZ2511 DU ", kComorbid}, {{"co052", 2}, {"co187", 1}}},
      {102, {"D90657 DU ", "DZ2511 DU "}, {{"co053", 1}, {"co187", 1}}},
      {101, {"D90716    "}, {{"co029", 1}}},
      {102, {"D90716 DU "}, {}},
      {102, {"D90716 BU "}, {{"co055", 1}}},
      {120, {"D90657 CRX"}, {{"co170", 1}, {"co187", 1}}},
      {10, {"D90585 1  ", "DZ232  D1 "}, {{"co002", 2}}},
      {104, {"D90712 DA "}, {{"co113", 1}}},
      {120, {"D90657 DU ", "DZ2511 DU "}, {{"co170", 2}, {"co187", 1}}},
      {104, {"D90701 DA "}, {{"co112", 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(counted(FormBEra::From2018, false, c.edad, c.slots), c.expected) << c.edad << " " << c.slots[0];
}

TEST(FormBRules, TheStartMonthSendsThe2017BoosterToItsColumn) {
  const struct {
    RuleContext context;
    const char* column;
  } cases[] = {{period(2017, 7, 2017, 7), "co112"}, {period(2017, 8, 2017, 8), "co109"}, {period(2017, 3, 2017, 10), "co112"}};
  for (const auto& c : cases)
    EXPECT_EQ(counted(FormBEra::Y2017, false, 104, {"D90712 DA "}, c.context), (RuleTotals{{c.column, 1}})) << c.column;
  // Mapped columns keep their 2018 rules: 90657/G at 120 counts as 2018 co174 (here co170)
  // and in co183 by ethnicity, not in the band column co166.
  EXPECT_EQ(counted(FormBEra::Y2017, false, 120, {"D90657 G  "}, period(2017, 1, 2017, 12)),
            (RuleTotals{{"co170", 1}, {"co183", 1}}));
}

TEST(FormBRules, TheResidenceEditionCountsInfluenzaWithoutGroupMarkers) {
  EXPECT_EQ(counted(FormBEra::From2018, true, 120, {"D90657 G  "}), (RuleTotals{{"co174", 1}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, false, 120, {"D90657 G  "}), (RuleTotals{{"co170", 1}, {"co174", 1}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, true, 165, {"DZ2511 TS "}), (RuleTotals{{"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, true, 120, {"D90657 DU ", "DZ2511 DU "}), (RuleTotals{{"co170", 2}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, true, 120, {"D90657 DU ", kComorbid}), (RuleTotals{{"co165", 1}, {"co187", 1}}));
}

}  // namespace
}  // namespace vok::talvero
