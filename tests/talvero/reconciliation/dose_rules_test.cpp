// The dose extract's rules: each era's Form B set with the comorbidity flag read without
// 9999, and records in the fixture's one-line form through them, read back by column.

#include "talvero/reconciliation/dose_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

RuleContext period(int y1, int m1, int y2, int m2) { return {y1 * 100 + m1, y2 * 100 + m2}; }

TEST(DoseRules, EachEraIsItsFormBSet) {
  const struct {
    FormBEra era;
    const RuleTable& formb;
  } eras[] = {{FormBEra::Until2013, formb_rules_2013()},
              {FormBEra::Y2014To2016, formb_rules_2016()},
              {FormBEra::Y2017, formb_rules_2017()},
              {FormBEra::From2018, formb_residence_rules_2018()}};
  for (const auto& e : eras) {
    const RuleTable& dose = dose_rules(e.era);
    ASSERT_EQ(dose.rules.size(), e.formb.rules.size());
    for (size_t r = 0; r < dose.rules.size(); ++r) EXPECT_EQ(dose.rules[r].targets, e.formb.rules[r].targets);
  }
  EXPECT_EQ(dose_rules(FormBEra::Until2013).rules.size(), 191u);
  EXPECT_EQ(dose_rules(FormBEra::Y2014To2016).rules.size(), 279u);
  EXPECT_EQ(dose_rules(FormBEra::From2018).rules.size(), 351u);
}

TEST(DoseRules, RecordsCountInTheColumnsOfTheirEra) {
  const struct {
    FormBEra era;
    RuleContext context;
    std::string fields;
    std::vector<std::string> slots;
    RuleTotals counted;
  } cases[] = {
      // Up to 2013 a procedure code counts whatever its slot's type; from 2014 not.
      {FormBEra::Until2013, period(2013, 1, 2013, 3), "edad=1", {"P90585 1  "}, {{"co001", 1}}},
      {FormBEra::Y2014To2016, period(2015, 1, 2015, 3), "edad=1", {"P90585 1  "}, {}},
      // The blank hepatitis B dose of a newborn: co005 up to September 2013, co004 after.
      {FormBEra::Until2013, period(2013, 7, 2013, 9), "edad=1", {"D90744    "}, {{"co005", 1}}},
      {FormBEra::Until2013, period(2013, 10, 2013, 12), "edad=1", {"D90744    "}, {{"co004", 1}}},
      {FormBEra::Until2013, period(2012, 1, 2012, 12), "edad=1", {"D90744    "}, {{"co005", 1}}},
      // co106 never counts in 2014-2016.
      {FormBEra::Y2014To2016, period(2016, 1, 2016, 12), "edad=104", {"D90712 DA "}, {{"co109", 1}}},
      // 2017: the oral polio booster at four years by the month the period starts.
      {FormBEra::Y2017, period(2017, 7, 2017, 12), "edad=104 fecha=2017-10-10", {"D90712 DA "}, {{"co112", 1}}},
      {FormBEra::Y2017, period(2017, 8, 2017, 12), "edad=104 fecha=2017-10-10", {"D90712 DA "}, {{"co109", 1}}},
      // From 2018: the influenza band columns take no group marker.
      {FormBEra::From2018, period(2018, 1, 2018, 12), "edad=108 cod_etni=01", {"D90657 TS "}, {{"co187", 1}}},
      {FormBEra::From2018, period(2018, 1, 2018, 12), "edad=140 cod_etni=01", {"D90657 DU ", "DZ2511 DU "},
       {{"co171", 2}, {"co187", 1}}},
      {FormBEra::From2018, period(2018, 1, 2018, 12), "edad=165 cod_etni=01", {"DZ2511 D2 ", "RI10X     "},
       {{"co173", 1}, {"co187", 1}}},
      {FormBEra::From2018, period(2018, 1, 2018, 12), "edad=104", {"D90712 DA "}, {{"co113", 1}}},
  };
  for (const auto& c : cases) {
    const RuleTotals got = fixtures::nonzero(fixtures::run_rules(dose_plan(c.era), {rec(c.fields, c.slots)}, c.context));
    EXPECT_EQ(got, c.counted) << c.fields << " " << ::testing::PrintToString(c.slots);
  }
}

TEST(DoseRules, ComorbidityIsReadWithout9999) {
  const RuleContext y2018 = period(2018, 1, 2018, 12);
  const auto at_two = [&](const std::string& risk) {
    return fixtures::run_rules(dose_plan(FormBEra::From2018), {rec("edad=102 cod_etni=01", {risk, "D90657 DU "})}, y2018);
  };
  const RuleTotals placeholder = at_two("R9999     ");
  EXPECT_EQ(placeholder.at("co053"), 1);
  EXPECT_EQ(placeholder.at("co052"), 0);
  const RuleTotals listed = at_two("RI10X     ");
  EXPECT_EQ(listed.at("co053"), 0);
  EXPECT_EQ(listed.at("co052"), 1);
  // The Form B report itself counts 9999 as a comorbidity.
  EXPECT_EQ(fixtures::run_rules(formb_plan(FormBEra::From2018, false), {rec("edad=102 cod_etni=01", {"R9999     ", "D90657 DU "})},
                                y2018)
                .at("co052"),
            1);
}

TEST(DoseRules, ARuleIsPassedOverOutsideTheAgesItsConditionAllows) {
  constexpr int64_t kAny = INT64_MIN, kAll = INT64_MAX;
  const struct {
    const char* rule;
    int64_t from, to;
  } cases[] = {
      {"c: age = 1 and \"D90585 1  \"", 1, 1},
      {"c: age 2-28 and (\"D90585 1  \" or \"D90585 D1 \")", 2, 28},
      {"c: age 2-28 and age 20-61 and \"D90585 \"", 20, 28},
      {"c: (age 2-28 and \"D90585 \") or (age 52-61 and \"DZ232  \")", 2, 61},
      {"c: age >= 160 and \"D90657 \"", 160, kAll},
      // Where another test alone, or the age's failing, can make the condition hold: any age.
      {"c: (age 2-28 and \"D90585 \") or \"DZ232  \"", kAny, kAll},
      {"c: not age 2-28 and \"D90585 \"", kAny, kAll},
      {"c: \"D90585 \"", kAny, kAll},
  };
  const std::vector<fixtures::Line> records = {rec("edad=1", {"D90585 1  "}), rec("edad=20", {"D90585 D1 "}),
                                               rec("edad=30", {"DZ232  1  "}), rec("edad=55", {"DZ232  1  "}),
                                               rec("edad=165", {"D90657 DU ", "D90585    "})};
  for (const auto& c : cases) {
    const RuleTable table = RuleTable::parse("t", c.rule);
    RuleTable narrowed = table;
    pass_over_other_ages(narrowed);
    EXPECT_EQ(narrowed.rules[0].band_from, c.from) << c.rule;
    EXPECT_EQ(narrowed.rules[0].band_to, c.to) << c.rule;
    EXPECT_EQ(fixtures::run_rules_table(narrowed, records), fixtures::run_rules_table(table, records)) << c.rule;
  }
}

}  // namespace
}  // namespace vok::talvero
