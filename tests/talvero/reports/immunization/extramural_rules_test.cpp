// The extramural Form B rules: the totals of both tables by block, the era choice, and
// records in the fixture's one-line form through the shipped tables, read back by column.

#include "talvero/reports/immunization/formb_extramural/extramural_rules.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

constexpr const char* kComorbid = "RI10X     ";  // a type R slot of the first comorbidity list

RuleContext period(int year, int first_month, int last_month = 0) {
  return {year * 100 + first_month, year * 100 + (last_month ? last_month : first_month)};
}

// What one record adds through the era's plan: `fields` in the fixture's form.
RuleTotals counted(FormBEra era, const std::string& fields, std::vector<std::string> slots, RuleContext context) {
  return fixtures::nonzero(fixtures::run_rules(extramural_plan(era, false), {rec(fields, std::move(slots))}, context));
}
RuleTotals at(int year, int edad, std::vector<std::string> slots, int first_month = 1) {
  return counted(formb_era(year), "cod_etni=01 edad=" + std::to_string(edad), std::move(slots), period(year, first_month, 12));
}

TEST(ExtramuralRules, TotalsOfBothTablesByBlock) {
  const struct {
    const RuleTable& table;
    size_t rules;
    uint32_t last;
    std::vector<std::pair<uint32_t, uint32_t>> blocks;  // last column, rules up to it
  } tables[] = {
      {extramural_rules_2017(), 344, 235, {{50, 81}, {112, 81 + 87}, {169, 81 + 87 + 68}, {235, 344}}},
      {extramural_rules_2018(), 351, 244, {{51, 82}, {116, 82 + 89}, {173, 82 + 89 + 68}, {244, 351}}},
  };
  for (const auto& t : tables) {
    EXPECT_EQ(t.table.rules.size(), t.rules);
    std::map<uint32_t, size_t> per_column;
    for (const CountingRule& r : t.table.rules) {
      ASSERT_EQ(r.targets.size(), 1u);
      ++per_column[static_cast<uint32_t>(std::stoul(r.targets[0].substr(2)))];
    }
    // Every column of the form has a rule, but co116 from 2018.
    for (uint32_t c = 1; c <= t.last; ++c) EXPECT_EQ(per_column.contains(c), !(t.last == 244 && c == 116)) << c;
    EXPECT_EQ(per_column.rbegin()->first, t.last);
    for (const auto& [last, rules] : t.blocks) {
      size_t n = 0;
      for (const auto& [c, k] : per_column) n += c <= last ? k : 0;
      EXPECT_EQ(n, rules) << last;
    }
  }
}

TEST(ExtramuralRules, EachEraCountsByItsOwnTable) {
  // Up to 2013 the regular table reads procedure codes without their type.
  EXPECT_EQ(counted(FormBEra::Until2013, "edad=15", {"P90585 D1 "}, period(2013, 3)), (RuleTotals{{"co002", 1}}));
  for (const int year : {2017, 2018, 2021}) EXPECT_EQ(at(year, 15, {"P90585 D1 "}), RuleTotals{}) << year;
  // From 2014 to 2016 the regular table counts a plain mark too.
  EXPECT_EQ(counted(FormBEra::Y2014To2016, "edad=55", {"D90723 1  "}, period(2015, 3)), (RuleTotals{{"co009", 1}}));
  EXPECT_EQ(at(2018, 55, {"D90723 1  "}), RuleTotals{});
  EXPECT_EQ(&extramural_plan(FormBEra::Y2014To2016, false), &formb_plan(FormBEra::Y2014To2016, false));
}

TEST(ExtramuralRules, RecordsOf2018) {
  const struct {
    int edad;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      // Two rules, one per code; the same item twice is one presence.
      {15, {"D90585 D1 ", "DZ232  D1 "}, {{"co002", 2}}},
      {15, {"D90585 D1 ", "D90585 D1 "}, {{"co002", 1}}},
      // One rule with both codes.
      {1, {"D90744 DU ", "DZ246  DU "}, {{"co004", 1}}},
      // Only the extramural marks, only of type D.
      {1, {"D90585 1  "}, {}},
      {1, {"D90585    "}, {}},
      {1, {"P90585 DU "}, {}},
      {101, {"D90716 BU ", "D90716 DU "}, {{"co029", 1}}},
      {101, {"D90716    "}, {}},
      {101, {"D90701 DA "}, {}},
      // Z2061 anywhere keeps the polio doses out; the type R item without lab moves them.
      {55, {"D90713 D1 "}, {{"co006", 1}}},
      {55, {"D90713 D1 ", "RZ2061    "}, {{"co024", 1}}},
      {55, {"D90713 D1 ", "DZ2061 1  "}, {}},
      // BCG from one year needs CE in another slot.
      {101, {"D90585 D1 "}, {}},
      {101, {"D90585 D1 ", "DZ000  CE "}, {{"co051", 1}}},
      // Bounds are inclusive.
      {28, {"D90585 D1 "}, {{"co002", 1}}},
      {29, {"D90585 D1 "}, {{"co003", 1}}},
      {57, {"D90681 D1 ", "D90657 D1 "}, {{"co018", 1}, {"co022", 1}, {"co187", 1}}},
      // Comorbidity splits influenza and pneumococcal at two years.
      {102, {"D90657 DU ", "DZ2511 DU ", kComorbid}, {{"co052", 2}, {"co187", 1}}},
      {102, {"D90657 DU ", "DZ2511 DU "}, {{"co053", 1}, {"co187", 1}}},
      {102, {"D90669 DU ", "DZ238  DU "}, {}},
      {102, {"D90716 BU "}, {{"co055", 1}}},
      {103, {"D90712 D3 "}, {{"co079", 1}}},
      {103, {"DZ240  D3 "}, {}},
      {104, {"D90712 DDA", "DZ240  DDA"}, {{"co113", 1}}},
      {104, {"D90701 DDA", "DZ271  DDA"}, {{"co112", 2}}},
      // Women (the fixture's sex) split by lab G in a slot.
      {125, {"DZ2781 D1 ", "DZ000  G  "}, {{"co132", 1}}},
      {125, {"DZ2781 D1 "}, {{"co129", 1}}},
      {150, {"DZ2781 D1 ", "DZ000  G  "}, {}},
      {150, {"DZ2781 DDA", "DZ000  G  "}, {{"co162", 1}}},
      // Risk groups: the marker in another slot, one add however many markers match.
      {130, {"D90657 DU ", "DZ000  G  ", "DZ000  P  ", "DZ2511 DU "},
       {{"co171", 2}, {"co174", 2}, {"co175", 2}, {"co187", 1}}},
      {120, {"D90657 DU ", "DZ000  IN ", "DZ000  PPL"}, {{"co170", 1}, {"co184", 1}, {"co187", 1}}},
      {103, {"D90657 DU ", "DZ000  CR "}, {{"co073", 1}, {"co183", 1}, {"co187", 1}}},
      {120, {"D90657 DU ", "DZ000  RS ", kComorbid}, {{"co165", 1}, {"co187", 1}}},
      {120, {"D90744 D1 ", "DZ000  ST "}, {{"co209", 1}, {"co218", 1}}},
      {120, {"D90744 D1 ", "DZ000  TS ", "DZ000  HSH"}, {{"co209", 1}, {"co221", 1}}},
      // Varicella from five years takes BU alone.
      {107, {"D90716 BU "}, {{"co233", 1}}},
      {107, {"D90716 DU "}, {}},
      {120, {"D90716 BU ", "DZ000  ST "}, {{"co235", 1}, {"co237", 1}}},
      // SR at five years: the band takes DU, the year of age DU or BU.
      {105, {"D90708 DU "}, {{"co191", 1}, {"co201", 1}, {"co241", 1}}},
      {105, {"D90708 BU "}, {{"co201", 1}, {"co241", 1}}},
      {102, {"D90701 DDA", "DZ271  DDA"}, {{"co242", 1}}},
      {159, {"D90717 DU "}, {{"co227", 1}}},
      {160, {"D90717 DU "}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(at(2018, c.edad, c.slots, 3), c.expected) << c.edad << " " << ::testing::PrintToString(c.slots);
}

TEST(ExtramuralRules, InfluenzaOfAnyMarkByEthnicityAndAge) {
  // Empty ethnicity is 0; a group marker as the dose's own lab counts only by ethnicity.
  EXPECT_EQ(counted(FormBEra::From2018, "edad=130 cod_etni=", {"D90657 DU ", "DZ3491 G  "}, period(2018, 3)),
            (RuleTotals{{"co171", 1}, {"co174", 1}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, "edad=130 cod_etni=", {"D90657 G  ", "DZ3491 G  "}, period(2018, 3)), (RuleTotals{{"co187", 1}}));
  const struct {
    int year;
    const char* etni;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      {2017, "81", {"D90657 1  "}, {}},
      {2018, "81", {"D90657 1  "}, {{"co187", 1}}},
      {2017, "57", {"D90657 1  "}, {{"co183", 1}}},
      {2018, "57", {"D90657 1  "}, {}},
      {2017, "80", {"D90657 DU ", "DZ2511 DU "}, {{"co166", 2}}},
      {2017, "", {"D90657 DU ", "DZ2511 DU "}, {{"co166", 2}, {"co183", 2}}},
      {2018, "", {"D90657 DU ", "DZ2511 DU "}, {{"co170", 2}, {"co187", 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(counted(formb_era(c.year), fmt::format("edad=120 cod_etni={}", c.etni), c.slots, period(c.year, 3)), c.expected)
        << c.year << " " << c.etni;
  // The groups of 2017 stop below five years; from 2018 they take any age.
  EXPECT_EQ(at(2017, 103, {"D90657 DU ", "DZ3491 CR "}), (RuleTotals{{"co071", 1}}));
  EXPECT_EQ(at(2018, 103, {"D90657 DU ", "DZ3491 CR "}), (RuleTotals{{"co073", 1}, {"co183", 1}, {"co187", 1}}));
  EXPECT_EQ(at(2017, 120, {"D90657 DU ", "DZ3491 IN ", "DZ3492 PPL"}), (RuleTotals{{"co166", 1}, {"co180", 1}, {"co183", 1}}));
  EXPECT_EQ(at(2018, 120, {"D90657 DU ", "DZ3491 IN ", "DZ3492 PPL"}), (RuleTotals{{"co170", 1}, {"co184", 1}, {"co187", 1}}));
}

TEST(ExtramuralRules, TheStartMonthSendsThe2017BoosterAtFourToItsColumn) {
  const struct {
    int year, first, last;
    const char* column;
  } cases[] = {{2017, 7, 7, "co112"}, {2017, 8, 12, "co109"}, {2017, 1, 12, "co112"}, {2017, 7, 9, "co112"},
               {2018, 1, 12, "co113"}, {2018, 8, 8, "co113"}, {2020, 3, 3, "co113"}};
  for (const auto& c : cases)
    EXPECT_EQ(counted(formb_era(c.year), "edad=104", {"D90712 DDA"}, period(c.year, c.first, c.last)),
              (RuleTotals{{c.column, 1}}))
        << c.year << " " << c.first;
  // co116 is named by no rule of 2018: no record reaches it.
  const RuleTotals all = fixtures::run_rules(extramural_plan(FormBEra::From2018, false),
                                             {rec("edad=104", {"D90712 DDA", "DZ240  DDA"}), rec("edad=102", {"D90712 DDA"})},
                                             period(2018, 1, 12));
  EXPECT_FALSE(all.contains("co116"));
}

}  // namespace
}  // namespace vok::talvero
