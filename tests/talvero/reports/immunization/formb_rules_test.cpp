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

// Bounds are year and month in one number, so January to December 2018 gives 201801 and 201812.
// Days play no part.
RuleContext period(int y1, int m1, int y2, int m2) { return {y1 * 100 + m1, y2 * 100 + m2}; }

// Runs a single record and drops the columns left at zero, so the expected map is the complete
// result and a count in an unforeseen column fails the case. The ethnicity is fixed because some
// columns count by it.
RuleTotals counted(FormBEra era, bool residence, int edad, std::vector<std::string> slots,
                   RuleContext context = period(2018, 1, 2018, 12)) {
  return fixtures::nonzero(fixtures::run_rules(formb_plan(era, residence),
                                               {rec("cod_etni=01 edad=" + std::to_string(edad), std::move(slots))}, context));
}

// Takes the record's fields whole, for cases that vary the sex as well as the age, and always uses
// the table by establishment.
RuleTotals counted_as(FormBEra era, const std::string& fields, std::vector<std::string> slots, RuleContext context) {
  return fixtures::nonzero(fixtures::run_rules(formb_plan(era, false), {rec(fields, std::move(slots))}, context));
}

// Collects each target once, however many rules add to it. Names have three digits, so the set's
// text order is also numeric order and its last element is the highest column.
std::set<std::string> columns_of(const RuleTable& t) {
  std::set<std::string> out;
  for (const CountingRule& r : t.rules) out.insert(r.targets.begin(), r.targets.end());
  return out;
}

TEST(FormBRules, TotalsOfEachEra) {
  EXPECT_EQ(formb_rules_2018().rules.size(), 351u);
  // 243 is the 244 columns less co116.
  EXPECT_EQ(columns_of(formb_rules_2018()).size(), 243u);
  EXPECT_FALSE(columns_of(formb_rules_2018()).contains("co116"));
  // 2017: the 225 mapped columns' rules and 17 of its own, every column co001-co235 counted.
  const std::set<std::string> y2017 = columns_of(formb_rules_2017());
  EXPECT_EQ(y2017.size(), 235u);
  EXPECT_EQ(*y2017.rbegin(), "co235");
  size_t mapped = 0;
  // has_value adds 1 for each 2018 column that has a place in 2017, so 19 of the 244 have none.
  for (uint32_t c = 1; c <= 244; ++c) mapped += formb_2017_column(c).has_value();
  EXPECT_EQ(mapped, 225u);
  const struct {
    uint32_t from, to;
  } map[] = {{29, 0}, {30, 29}, {55, 0}, {117, 113}, {174, 170}, {187, 0}, {238, 229}, {244, 235}};
  // A 0 stands for a column with no counterpart. Each dropped column shifts those after it: 29 is
  // gone, so 30 becomes 29, and by the end 244 has become 235.
  for (const auto& m : map) EXPECT_EQ(formb_2017_column(m.from).value_or(0), m.to) << m.from;
  // The residence edition of 2018: the 2018 table with twelve rules for co168-co173.
  size_t influenza = 0;
  for (const CountingRule& r : formb_residence_rules_2018().rules) {
    // Skips the "co" prefix, so "co168" gives 168. Only a rule's first target is looked at.
    const uint32_t c = static_cast<uint32_t>(std::stoul(r.targets[0].substr(2)));
    influenza += 168 <= c && c <= 173;
  }
  EXPECT_EQ(influenza, 12u);
  // Spelled out because twelve rules leave and twelve others take their place, which keeps the
  // total the same.
  EXPECT_EQ(formb_residence_rules_2018().rules.size(), 351u - 12u + 12u);
}

TEST(FormBRules, RecordsOf2018) {
  // Two slots give 2 in a column when separate rules match them and 1 when a single rule accepts
  // either code. The influenza pair at 102 shows both: with the comorbidity it adds 2 to co052,
  // without it 1 to co053. An empty map means that no column may count, as for 90716 with DU at
  // 102.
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

// Only the start of the period decides: July gives co112 and August co109, while March to October
// gives co112 although it ends after August.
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
  // This case and the next use the same record: marker G counts in co170 only in the edition by
  // establishment, while co174 and co187 count it in both.
  EXPECT_EQ(counted(FormBEra::From2018, true, 120, {"D90657 G  "}), (RuleTotals{{"co174", 1}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, false, 120, {"D90657 G  "}), (RuleTotals{{"co170", 1}, {"co174", 1}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, true, 165, {"DZ2511 TS "}), (RuleTotals{{"co187", 1}}));
  // DU is not a group marker, so both doses still count in co170; with the comorbidity, the next
  // case sends the dose to co165 instead.
  EXPECT_EQ(counted(FormBEra::From2018, true, 120, {"D90657 DU ", "DZ2511 DU "}), (RuleTotals{{"co170", 2}, {"co187", 1}}));
  EXPECT_EQ(counted(FormBEra::From2018, true, 120, {"D90657 DU ", kComorbid}), (RuleTotals{{"co165", 1}, {"co187", 1}}));
}

TEST(FormBRules, TotalsOfTheEarlyEras) {
  const struct {
    const RuleTable& table;
    size_t rules, columns;
    const char* last;
    // Columns up to the last that no rule may target. With those that count they make up the whole
    // table: 118 + 17 = 135 and 190 + 1 = 191.
    std::vector<std::string> idle;
  } eras[] = {
      {formb_rules_2013(), 191, 118, "co135",
       {"co009", "co044", "co059", "co060", "co062", "co063", "co067", "co084", "co085", "co087", "co088", "co092",
        "co109", "co110", "co112", "co113", "co117"}},
      {formb_rules_2016(), 279, 190, "co191", {"co106"}},
  };
  for (const auto& e : eras) {
    const std::set<std::string> columns = columns_of(e.table);
    EXPECT_EQ(e.table.rules.size(), e.rules) << e.last;
    EXPECT_EQ(columns.size(), e.columns) << e.last;
    EXPECT_EQ(*columns.rbegin(), e.last);
    for (const std::string& c : e.idle) EXPECT_FALSE(columns.contains(c)) << c;
  }
  // Both sides of each change of era are tried; 2012 shows that years before 2013 share its table.
  EXPECT_EQ(formb_era(2012), FormBEra::Until2013);
  EXPECT_EQ(formb_era(2013), FormBEra::Until2013);
  EXPECT_EQ(formb_era(2014), FormBEra::Y2014To2016);
  EXPECT_EQ(formb_era(2016), FormBEra::Y2014To2016);
  EXPECT_EQ(formb_era(2017), FormBEra::Y2017);
}

TEST(FormBRules, TheRegistersTableOf2014To2016HoldsFormBsWithTheArmsBefore2014) {
  const RuleTable& whole = formb_register_rules_2016();
  std::map<std::string, size_t> per_column;
  // Files each rule under its first target; at would throw on a rule without one.
  for (const CountingRule& r : whole.rules) ++per_column[r.targets.at(0)];
  std::map<size_t, size_t> columns_by_rules;
  for (const auto& [column, rules] : per_column) ++columns_by_rules[rules];
  EXPECT_EQ(whole.rules.size(), 287u);
  // The counts agree with the map below: 97 + 93 + 1 = 191 columns, and 97 + 2 * 93 + 4 = 287
  // rules.
  EXPECT_EQ(per_column.size(), 191u);
  // 88 columns with a rule per code and five with an arm either side of 2014; co028 has four.
  EXPECT_EQ(columns_by_rules, (std::map<size_t, size_t>{{1, 97}, {2, 93}, {4, 1}}));
  EXPECT_EQ(per_column["co028"], 4u);
  for (const char* c : {"co008", "co040", "co056", "co074", "co092"}) EXPECT_EQ(per_column[c], 2u) << c;
  EXPECT_EQ(per_column["co106"], 1u);

  // Form B keeps every other line of the table, in its order.
  std::vector<int> kept, expected;
  // A rule is identified by its line number, so comparing the two lists checks the order as well
  // as the choice.
  for (const CountingRule& r : formb_rules_2016().rules) kept.push_back(r.line);
  for (const CountingRule& r : whole.rules) {
    const std::string& c = r.targets.at(0);
    // Left out of Form B are co106, the lines that add zero and the last two of co028. The
    // decrement finds those two: the count starts at 4, so the tests see 4 and 3, which stay, then
    // 2 and 1, which go. It uses up the entry, so the checks on per_column have to come before
    // this loop. In all, 287 lines shrink to 279.
    const bool register_only = c == "co106" || (r.action.kind == RuleAction::Kind::Add && r.action.amount == 0) ||
                               (c == "co028" && per_column[c]-- <= 2);
    if (!register_only) expected.push_back(r.line);
  }
  EXPECT_EQ(kept, expected);
}

// Up to 2013 procedure codes hold in a slot of any type and diagnosis codes only in a type D
// slot; "not Z2061" looks at every slot, "RZ2061    " at a type R one; the newborn hepatitis
// B dose without a marker moves column with the period's end.
TEST(FormBRules, RecordsUpTo2013) {
  // The change lies between September and October 2013: 90744 without a marker counts in co005 for
  // a period ending in September and in co004 for one ending in October. The 2012 case ends
  // earlier and gives co005, while Z246 stays in co005 in October.
  const RuleContext april = period(2013, 4, 2013, 4), september = period(2013, 9, 2013, 9), october = period(2013, 10, 2013, 10);
  // Several cases come in pairs that differ in one detail. 90585 counts from a type P slot but
  // Z232 does not. RZ2061 counts only with a blank lab value, so "RZ2061 1  " gives nothing. 90585
  // with B1 at 102 counts only when another slot brings CE. Ages 0 and 80 fall in no band for
  // 90585.
  const struct {
    int edad;
    std::vector<std::string> slots;
    RuleContext context;
    RuleTotals expected;
  } cases[] = {
      {5, {"P90585 1  "}, april, {{"co002", 1}}},
      {5, {"PZ232  1  "}, april, {}},
      {1, {"D90585 D1 "}, april, {}},
      {1, {"R90585 1  "}, april, {{"co001", 1}}},
      {1, {"D90744    "}, september, {{"co005", 1}}},
      {1, {"D90744    "}, october, {{"co004", 1}}},
      {1, {"D90744    "}, period(2012, 1, 2012, 12), {{"co005", 1}}},
      {1, {"DZ246     "}, september, {{"co005", 1}}},
      {1, {"DZ246     "}, october, {{"co005", 1}}},
      {2, {"D90744 1  "}, april, {{"co006", 1}}},
      {57, {"D90712 D1 ", "DZ240  D1 "}, april, {{"co010", 2}}},
      {55, {"D90712 D1 ", "PZ2061 1  "}, april, {}},
      {55, {"D90713 1  ", "RZ2061    "}, april, {{"co028", 1}}},
      {55, {"D90713 1  ", "RZ2061 1  "}, april, {}},
      {104, {"D90707 DA "}, april, {{"co135", 1}}},
      {104, {"D90707 B2 "}, april, {{"co131", 1}}},
      {103, {"D90707 BDA"}, april, {{"co106", 1}}},
      {101, {"DZ274  DA "}, april, {}},
      {101, {"DZ2511 2  "}, april, {}},
      {102, {"D90585 B1 "}, april, {}},
      {102, {"D90585 B1 ", "DZ000  CE "}, april, {{"co082", 1}}},
      {0, {"D90585 1  "}, april, {}},
      {80, {"D90585 1  "}, april, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(counted(FormBEra::Until2013, false, c.edad, c.slots, c.context), c.expected)
        << c.edad << " " << ::testing::PrintToString(c.slots);
}

// 2014 to 2016: "CE " among the lab values, but the women's "G  " anywhere in the coded-item
// string; the alternatives of one line count once.
TEST(FormBRules, RecordsOf2014To2016) {
  // No case here turns on the month, so one period covering the whole year serves them all.
  const RuleContext y2015 = period(2015, 1, 2015, 12);
  // At 118 the marker G moves a woman's dose from co123 to co126; the man's dose with G goes to
  // co141, and sex X counts nowhere. The comorbidity decides at 155, where the dose counts only
  // with it, but not at 170. A marker may stand in another slot: ST beside a DU dose still gives
  // co157. CE written as a code instead of a lab value does not count.
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      {"edad=1", {"D90585    ", "DZ232  DU "}, {{"co001", 2}}},
      {"edad=1", {"D90585    ", "D90585 DU "}, {{"co001", 1}}},
      {"edad=55", {"D90713 1  "}, {{"co006", 1}}},
      {"edad=55", {"D90713 1  ", "RZ2061    "}, {{"co024", 1}}},
      {"edad=55", {"D90713 1  ", "DZ2061    "}, {}},
      {"edad=55", {"D90713 1  ", "RZ2061 1  "}, {}},
      {"sexo=F edad=118", {"DZ2781 2  ", "DZ3491 G  "}, {{"co126", 1}}},
      {"sexo=F edad=118", {"DZ2781 2  "}, {{"co123", 1}}},
      {"sexo=M edad=118", {"DZ2781 2  ", "DZ3491 G  "}, {{"co141", 1}}},
      {"sexo=F edad=150", {"DZ2781 2  ", "DZ3491 G  "}, {}},
      {"sexo=X edad=118", {"DZ2781 2  "}, {}},
      {"edad=170", {"D90657    "}, {{"co154", 1}}},
      {"edad=170", {"D90657    ", kComorbid}, {{"co154", 1}}},
      {"edad=155", {"D90657    "}, {}},
      {"edad=155", {"D90657    ", kComorbid}, {{"co153", 1}}},
      {"edad=118", {"D90657 ST "}, {{"co157", 1}}},
      {"edad=118", {"D90657 DU ", "DZ000  ST "}, {{"co157", 1}}},
      {"edad=118", {"D90657 ST ", "D90657 DU "}, {{"co157", 1}}},
      {"edad=120", {"D90708 ST "}, {{"co162", 1}, {"co164", 1}}},
      {"edad=104", {"D90712 DA "}, {{"co109", 1}}},
      {"edad=120", {"D90744 1  ", "DZ000  HSH"}, {{"co176", 1}, {"co185", 1}}},
      {"edad=120", {"D90744 1  ", "DZ000  ST "}, {{"co176", 1}, {"co182", 1}}},
      {"edad=101", {"D90585 D1 ", "DZ000  CE "}, {{"co050", 1}}},
      {"edad=101", {"D90585 D1 ", "DCE    1  "}, {}},
      {"edad=0", {"D90585    ", "D90657    "}, {}},
  };
  // The message prints the fields and all slots, because many cases share their first slot and
  // differ only in the rest.
  for (const auto& c : cases)
    EXPECT_EQ(counted_as(FormBEra::Y2014To2016, c.fields, c.slots, y2015), c.expected)
        << c.fields << " " << ::testing::PrintToString(c.slots);
}

}  // namespace
}  // namespace vok::talvero
