// The counting rules of the superseded Form B2, Form B1 and HPV Form B3: the columns each
// table reaches, and records in the fixture's one-line form through the shipped tables.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "talvero/reports/immunization/superseded/first_generation_columns.h"
#include "talvero/reports/immunization/superseded/dated_register.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a1.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a2.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a3.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b1_reshab.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b2.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b3.h"
#include "talvero/reports/immunization/superseded/r_inmun_ve_fto_b3.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

// A period of one month that ends in year `y`, month `m`.
RuleContext ending(int y, int m) { return {y * 100 + m, y * 100 + m}; }

// One record and the counters it must raise. An empty expected means the record must raise no
// counter at all, which is how the exclusions below are tested.
struct Case {
  const char* fields;
  // Each slot is ten characters: a type letter, the code padded to six, and a lab value padded to
  // three. "DZ2781 D2 " is type D, code Z2781, lab value D2. The blanks hold the positions, so a
  // shortened string would shift or cut the lab value.
  std::vector<std::string> slots;
  RuleTotals expected;
};

// Runs every case as a register of its own, so counts never add up across cases. Zero counters are
// dropped before the whole result is compared, so a counter raised by mistake fails the case just
// as a missing one does. A failure does not stop the loop; the message names the record and the
// period end, because the same record can count differently in another period.
void expect_counts(const RulePlan& plan, RuleContext context, const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(plan, {rec(c.fields, c.slots)}, context)), c.expected)
        << c.fields << " " << ::testing::PrintToString(c.slots) << " ending " << context.period_end;
}

// Collects the counter names a plan can reach, with repeats collapsed. The set is sorted, and
// within one plan the numbers are zero-padded to one width, so the last element is the highest
// column.
std::set<std::string> targets(const RulePlan& plan) {
  std::set<std::string> out;
  for (uint32_t t = 0; t < plan.target_count(); ++t) out.insert(plan.target(t));
  return out;
}

// The size and the highest name together catch a gap or a surplus column. With 83 distinct names
// ending at col083, for example, a lost column shows in the size and an extra one in either check.
TEST(SupersededRules, EveryColumnOfEachFormHasItsRules) {
  EXPECT_EQ(targets(r_inmun_fto_b2_plan(2013)).size(), 83u);
  EXPECT_EQ(*targets(r_inmun_fto_b2_plan(2012)).rbegin(), "col083");
  // The 2014 edition is a different table, three columns shorter than that of 2013, so the plan's
  // year argument decides which columns exist.
  const std::set<std::string> late = targets(r_inmun_fto_b2_plan(2014));
  EXPECT_EQ(late.size(), 80u);
  EXPECT_EQ(*late.rbegin(), "col080");
  const std::set<std::string> b1 = targets(r_inmun_fto_b1_reshab_plan());
  EXPECT_EQ(b1.size(), 123u);
  // These twelve columns carry no rule in Form B1. The 123 counters and these twelve make 135, in
  // line with col135 being reached.
  for (const char* zero : {"col059", "col060", "col062", "col063", "col084", "col085", "col087", "col088", "col109",
                           "col110", "col112", "col113"})
    EXPECT_FALSE(b1.contains(zero)) << zero;
  EXPECT_TRUE(b1.contains("col135"));
  EXPECT_EQ(targets(r_inmun_fto_b3_plan()), (std::set<std::string>{"col001", "col002", "col003"}));
  EXPECT_EQ(targets(r_inmun_ve_fto_b3_plan()), (std::set<std::string>{"col001", "col002", "col003"}));
}

// A table is checked while its plan is built, so a bad one throws before any record is counted.
TEST(SupersededRules, ATableMissingAColumnOrCountingAnEmptyOneDoesNotLoad) {
  // The third argument is the form's column count and the last lists the columns declared empty.
  // Column 2 may lack a rule here only because it is in that list.
  EXPECT_NO_THROW(superseded_plan("t", "col001: true\ncol003: true\n", 3, {2}));
  EXPECT_THROW(superseded_plan("t", "col001: true\n", 2), std::logic_error);             // col002 has no rule
  EXPECT_THROW(superseded_plan("t", "col001: true\ncol002: true\n", 2, {2}), std::logic_error);  // a rule in col002
  EXPECT_THROW(superseded_plan("t", "col001: true\nco002: true\n", 2), std::logic_error);   // no counter
  EXPECT_THROW(superseded_plan("t", "col001: true\ncol004: true\n", 3), std::logic_error);  // beyond the form
}

// Sex, age, slot type and lab value each decide a column here, and a second slot can move the
// count. Z2781 with D2 at 125 goes to col014, but a slot with lab value G beside it turns that
// into col017.
TEST(SupersededRules, FormB2UpTo2013) {
  // A repeated identical slot counts once (col007), while 90744 and Z246 in one record give col067
  // two. A marker slot picks the group column: with P, 90657 at 130 adds col049, and without a
  // marker it adds col056. When ST and HSH are both present ST wins, so col074 is raised and not
  // col077.
  expect_counts(r_inmun_fto_b2_plan(2013), ending(2013, 3),
                {
                    {"sexo=F edad=125", {"DZ2781 D2 "}, {{"col014", 1}}},
                    {"sexo=F edad=125", {"DZ2781 D2 ", "DZ000  G  "}, {{"col017", 1}}},
                    {"sexo=F edad=115", {"DZ2781 1  ", "DZ2781 1  "}, {{"col007", 1}}},
                    {"sexo=F edad=150", {"DZ2781 1  "}, {}},
                    {"sexo=M edad=150", {"DZ2781 1  "}, {{"col034", 1}}},
                    {"sexo=M edad=160", {"PZ2781 3  "}, {}},  // the dT item needs type D
                    {"edad=107", {"P90657    "}, {{"col040", 1}, {"col056", 1}}},
                    {"edad=120", {"P90744 1  ", "DZ246  1  "}, {{"col067", 2}}},
                    {"edad=130", {"D90657 D1 ", "DZ000  P  "}, {{"col044", 1}, {"col049", 1}}},
                    // the other groups: any lab value, none of the eight markers
                    {"edad=130", {"D90657 D1 "}, {{"col044", 1}, {"col056", 1}}},
                    {"edad=104", {"D90657 D1 "}, {}},
                    {"edad=108", {"D90669 B1 "}, {{"col083", 1}}},
                    {"edad=108", {"PZ243  1  "}, {}},
                    {"edad=108", {"DZ243  1  "}, {{"col079", 1}}},
                    {"edad=140", {"D90744 2  ", "DZ000  ST "}, {{"col071", 1}, {"col074", 1}}},
                    {"edad=140", {"D90744 2  ", "DZ000  ST ", "DZ000  HSH"}, {{"col071", 1}, {"col074", 1}}},
                    {"edad=140", {"D90744 2  ", "DZ000  HSH"}, {{"col071", 1}, {"col077", 1}}},
                });
}

// Several records repeat the earlier edition's cases to pin what changed. 90657 under type P at
// 107 no longer counts, 90744 with Z246 gives one instead of two, and Z243 at 108 needs BU where 1
// used to do. At 155, 90657 counts only beside a comorbidity slot of type D or R, while at 170 it
// needs none.
TEST(SupersededRules, FormB2From2014) {
  // Both years must give identical results, since they share one set of rules.
  for (const int year : {2014, 2015})
    expect_counts(r_inmun_fto_b2_plan(year), ending(year, 6),
                  {
                      {"edad=107", {"P90657    "}, {}},
                      {"sexo=F edad=125", {"DZ2781 D2 "}, {{"col014", 1}}},
                      {"edad=125", {"D90708 ST "}, {{"col051", 1}, {"col053", 1}}},
                      {"edad=108", {"D90708 FRO"}, {{"col049", 1}, {"col056", 1}}},
                      {"edad=170", {"D90657    "}, {{"col045", 1}}},
                      {"edad=155", {"D90657    "}, {}},
                      {"edad=155", {"D90657    ", "DI10X     "}, {{"col044", 1}}},
                      {"edad=155", {"D90657    ", "PI10X     "}, {}},
                      {"edad=155", {"DZ2511 DU ", "RK769     "}, {{"col044", 1}}},
                      {"edad=155", {"D90657    ", "DE500     "}, {}},  // E50 is no comorbidity
                      {"edad=120", {"P90744 1  ", "DZ246  1  "}, {{"col065", 1}}},
                      {"edad=110", {"D90744 1  ", "DZ000  ST "}, {{"col059", 1}}},
                      {"edad=120", {"D90744 1  ", "DZ000  ST "}, {{"col065", 1}, {"col071", 1}}},
                      {"edad=108", {"D90669 B1 "}, {}},
                      {"edad=108", {"DZ243  1  "}, {}},
                      {"edad=108", {"DZ243  BU "}, {{"col077", 1}}},
                      {"edad=120", {"D90657 DU ", "DZ000  ST "}, {{"col048", 1}}},
                      {"edad=110", {"D90657 DU ", "DZ000  ST "}, {}},
                  });
}

// One plan serves all periods of this form, so the period in the context, not a plan argument,
// selects between the older and newer columns.
TEST(SupersededRules, FormB1ByResidence) {
  // The change falls between 201309, which gives col005, and 201310, which gives col004. Only the
  // first tuple is spelled out; it fixes the element type for the braced ones after it.
  for (const auto& [y, m, column] : {std::tuple{2013, 10, "col004"}, {2014, 3, "col004"}, {2013, 9, "col005"}, {2012, 12, "col005"}})
    expect_counts(r_inmun_fto_b1_reshab_plan(), ending(y, m), {{"edad=1", {"P90744    "}, {{column, 1}}}});
  // A 90585 slot counts under type P, but Z232 does not. Two slots of different codes add up to
  // two, whereas 90585 repeated without a lab value stays at one. Z2061 under type D cancels the
  // 90713 count, and under type R it leaves col028 standing.
  expect_counts(r_inmun_fto_b1_reshab_plan(), ending(2013, 5),
                {
                    {"edad=1", {"D90585 1  ", "DZ232  1  "}, {{"col001", 2}}},
                    {"edad=1", {"D90585 1  ", "D90585    "}, {{"col001", 1}}},
                    {"edad=1", {"P90585 1  "}, {{"col001", 1}}},
                    {"edad=1", {"PZ232  1  "}, {}},
                    {"edad=55", {"D90712 3  "}, {{"col012", 1}}},
                    {"edad=55", {"DZ240  3  "}, {{"col012", 1}}},
                    {"edad=55", {"D90713 1  ", "DZ2061    "}, {}},
                    {"edad=55", {"D90713 1  ", "RZ2061    "}, {{"col028", 1}}},
                    {"edad=55", {"D90713 B1 "}, {}},
                    {"edad=0", {"D90681 D1 "}, {{"col022", 1}}},
                    {"edad=101", {"D90585 1  ", "DZ000  CE "}, {{"col057", 1}}},
                    {"edad=104", {"D90707 DDA", "DZ274  DA "}, {{"col135", 2}}},
                    {"edad=102", {"D90723 D2 "}, {{"col072", 1}}},
                });
  // The same 90712 record that raised col012 for May 2013 raises col009 a year later, and Z240
  // with lab value 3 stops counting.
  expect_counts(r_inmun_fto_b1_reshab_plan(), ending(2014, 5),
                {
                    {"edad=55", {"D90712 3  "}, {{"col009", 1}}},
                    {"edad=55", {"DZ240  3  "}, {}},
                });
}

TEST(SupersededRules, HpvFormB3AndItsExtramuralEdition) {
  // Ages 109 and 116 are the outermost that count; 108 and 117 fall outside. 90649 and Z258 with
  // the same dose in one record count once, but doses 1 and 2 of 90649 each raise their own
  // column.
  expect_counts(r_inmun_fto_b3_plan(), ending(2015, 3),
                {
                    {"sexo=F edad=108", {"D90649 1  "}, {}},
                    {"sexo=F edad=117", {"D90649 1  "}, {}},
                    {"sexo=F edad=109", {"D90649 1  "}, {{"col001", 1}}},
                    {"sexo=F edad=116", {"DZ258  B3 "}, {{"col003", 1}}},
                    {"sexo=M edad=110", {"D90649 1  "}, {}},
                    {"sexo=F edad=110", {"D90649 1  ", "DZ258  1  "}, {{"col001", 1}}},
                    {"sexo=F edad=110", {"D90649 1  ", "D90649 2  "}, {{"col001", 1}, {"col002", 1}}},
                    {"sexo=F edad=110", {"R90649 1  "}, {}},
                    {"sexo=F edad=110", {"D90649 DU ", "DZ258  BU "}, {}},
                });
  // This edition takes 90649 under type P and Z258 under type D. The D slot of 90649 with lab
  // value 2, which raises col002 in the other plan, counts nothing here.
  expect_counts(r_inmun_ve_fto_b3_plan(), ending(2015, 3),
                {
                    {"sexo=F edad=110", {"P90649 D2 "}, {{"col002", 1}}},
                    {"sexo=F edad=110", {"D90649 2  "}, {}},
                    {"sexo=F edad=110", {"PZ258  D1 "}, {}},
                    {"sexo=F edad=110", {"DZ258  B1 "}, {{"col001", 1}}},
                });
}

TEST(SupersededRules, TheFirstGenerationColumnsRunFromEToBpInOrder) {
  ASSERT_EQ(kFirstGenerationColumns.size(), 64u);
  // Columns are numbered from 1, so E is 5 and entry i must sit at i + 5. The last entry, 63,
  // gives 68, which is BP (2 × 26 + 16). The "9" only completes a cell reference that
  // heading_range can parse.
  for (size_t i = 0; i < kFirstGenerationColumns.size(); ++i) {
    const FirstGenerationColumn& c = kFirstGenerationColumns[i];
    EXPECT_EQ(heading_range(std::string(c.column) + "9").first_column, i + 5) << c.column;
    // Counters here have two digits, col01 to col64, unlike the three-digit names of the later
    // forms.
    EXPECT_EQ(c.counter, fmt::format("col{:02d}", i + 1));
  }
  EXPECT_EQ(kFirstGenerationColumns.back().column, "BP");
  const std::set<std::string> counters = targets(first_generation_plan());
  EXPECT_EQ(counters.size(), 64u);
  EXPECT_EQ(*counters.rbegin(), "col64");
  // Every caption of the heading lies in rows 6 to 9 of columns A to BP.
  for (const HeadingCaption& caption : kFirstGenerationCaptions) {
    const workbook::CellRange r = heading_range(caption.range);
    EXPECT_TRUE(r.first_row >= 6 && r.last_row <= 9 && r.last_column <= 68) << caption.range;
  }
}

// One slot may raise two columns, as Z238 at 101 does with col21 and col24, yet repeating the code
// in a second slot leaves each at one. The record with four filler slots shows that the fifth slot
// is read too.
TEST(SupersededRules, FirstGenerationColumns) {
  expect_counts(first_generation_plan(), ending(2015, 3),
                {
                    {"edad=0", {"DZ232     "}, {{"col01", 1}}},
                    {"edad=15", {"PZ232     "}, {{"col01", 1}}},  // the slot's type is never tested
                    {"edad=15", {"DZ232  1  ", "DZ240  1  "}, {{"col02", 1}, {"col04", 1}}},
                    {"edad=55", {"DZ232  1  ", "DZ240  1  "}, {{"col04", 1}}},
                    {"edad=101", {"DZ238  1  "}, {{"col21", 1}, {"col24", 1}}},
                    {"edad=101", {"DZ238  1  ", "RZ238  1  "}, {{"col21", 1}, {"col24", 1}}},
                    {"edad=102", {"DZ238  1  "}, {{"col35", 1}, {"col64", 1}}},
                    {"edad=55", {"DZ000     ", "DZ000     ", "DZ000     ", "DZ000     ", "RZ276  2  "}, {{"col08", 1}}},
                    {"edad=55", {"DZ240  5  ", "DZ2061 2  "}, {{"col19", 1}}},
                    {"edad=104", {"DZ243  D1 "}, {{"col30", 1}}},
                    {"edad=105", {"DZ2511 1  "}, {{"col60", 1}, {"col62", 1}}},
                    {"edad=103", {"DZ274  DA "}, {{"col32", 1}, {"col55", 1}}},
                    {"edad=110", {"DZ2511 1  ", "DZ238  1  "}, {}},
                });
}

TEST(SupersededRules, TheRegistersA1AndA2) {
  EXPECT_EQ(targets(r_inmun_fto_a1_plan()).size(), 8u);
  EXPECT_EQ(targets(r_inmun_fto_a2_plan()), std::set<std::string>{"col01"});
  EXPECT_EQ(r_inmun_fto_a1_codes().size(), 26u);
  EXPECT_EQ(r_inmun_fto_a3_codes().size(), 2u);
  // The list has three entries but only two distinct codes, so it must be refused both when 3 is
  // declared and when 2 is.
  const std::string_view twice[] = {"90585", "Z232", "90585"};
  EXPECT_THROW(check_extract_codes(twice, 3, "t"), std::logic_error);
  EXPECT_THROW(check_extract_codes(twice, 2, "t"), std::logic_error);
  // The numeric codes 90585 and 90744 count under types other than D, while Z232 under P and Z246
  // under R do not. Z2061 again cancels 90713.
  expect_counts(r_inmun_fto_a1_plan(), ending(2015, 3),
                {
                    {"edad=1", {"P90585    "}, {{"col001", 1}}},
                    {"edad=1", {"PZ232     "}, {}},
                    {"edad=1", {"DZ232  1  "}, {{"col001", 1}}},
                    {"edad=20", {"D90585 D1 "}, {{"col002", 1}}},
                    {"edad=1", {"D90744    "}, {{"col004", 1}}},
                    {"edad=2", {"RZ246  1  "}, {}},
                    {"edad=2", {"R90744 1  "}, {{"col006", 1}}},
                    {"edad=55", {"D90713 1  ", "DZ2061    "}, {}},
                    {"edad=55", {"D90713 D2 "}, {{"col008", 1}}},
                    {"edad=101", {"D90713 1  "}, {}},
                });
  // The matching code sits in the fourth slot, so the rule must look past the first three. The
  // same code counts at age 1 and no longer at 2.
  expect_counts(r_inmun_fto_a2_plan(), ending(2015, 3),
                {
                    {"edad=1", {"DZ000     ", "DZ000     ", "DZ000     ", "DZ232     "}, {{"col01", 1}}},
                    {"edad=2", {"DZ232     "}, {}},
                });
}

}  // namespace
}  // namespace vok::talvero
