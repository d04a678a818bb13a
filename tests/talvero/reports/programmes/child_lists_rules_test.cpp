// The follow-up lists' event rules through the rule test runner, the shape each list gives
// the frame, and the identity-number rule.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/cell_reference.h"
#include "platform/dbf/table.h"
#include "talvero/records/rule_plan.h"
#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/child_health/lists/event_tests.h"
#include "talvero/reports/programmes/child_health/lists/lists.h"
#include "tests/support/rule_runner.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero::child_lists {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

// The event columns a record of these slots (and fields) stamps in `list`.
std::set<std::string> stamped(const ChildList& list, const std::vector<std::string>& slots,
                              const std::string& fields = "") {
  // A set keeps only which columns were stamped; how often a rule was met is dropped, since a list
  // shows a date and not a count.
  std::set<std::string> columns;
  for (const auto& [target, total] : fixtures::nonzero(fixtures::run_rules(list.rules_text, {rec(fields, slots)})))
    columns.insert(target);
  return columns;
}

TEST(ChildListRules, EachListHasItsColumnsAndTheFourYearListSharesTheThreeYearTable) {
  const struct {
    const ChildList& list;
    // The second number is the first plus the four identity columns: 49 + 4 = 53 and 6 + 4 = 10.
    uint32_t events, nmaxcolumnas;
  } lists[] = {
      {r_ninno0_list(), 49, 53}, {r_ninno_list(), 49, 53}, {r_ninno1_list(), 43, 47}, {r_ninno2_list(), 41, 45},
      {r_ninno3_list(), 24, 28}, {r_ninno4_list(), 24, 28}, {r_ninno5_list(), 6, 10},
  };
  for (const auto& l : lists) {
    EXPECT_EQ(event_columns(l.list), l.events) << l.list.module;
    // Every header cell lies in rows 6 to 9 over the list's event columns.
    for (const HeaderCells& h : *l.list.header) {
      // A header entry is either one cell or a range such as "E6:Q6". Without a colon, both the
      // part before it and the last part are the whole text, so the single cell is simply checked
      // twice.
      const size_t colon = h.cells.find(':');
      const std::string_view last = colon == std::string_view::npos ? h.cells : h.cells.substr(colon + 1);
      for (const std::string_view end : {h.cells.substr(0, colon), last}) {
        const std::optional<workbook::CellReference> at = workbook::parse_cell_reference(end);
        // ASSERT, because the position is dereferenced on the next line.
        ASSERT_TRUE(at) << l.list.module << " " << h.cells;
        EXPECT_TRUE(at->row >= 6 && at->row <= 9 && at->column > kIdentityColumns && at->column <= l.nmaxcolumnas)
            << l.list.module << " " << h.cells;
      }
    }
    EXPECT_EQ(nmaxcolumnas(l.list), l.nmaxcolumnas) << l.list.module;
    // Exactly one rule per event column: a column added to a list without its rule, or the
    // reverse, fails here.
    EXPECT_EQ(RuleTable::parse(l.list.rules_name, l.list.rules_text).rules.size(), l.events) << l.list.module;
  }
  // Addresses are compared, not texts. The lists share one table, so an edit to the three-year
  // rules changes the four-year list too, and the same holds for the two under-one lists.
  EXPECT_EQ(r_ninno4_list().rules_text.data(), r_ninno3_list().rules_text.data());
  EXPECT_EQ(r_ninno4_list().header, r_ninno3_list().header);
  EXPECT_EQ(r_ninno_list().rules_text.data(), r_ninno0_list().rules_text.data());
  EXPECT_EQ(r_ninno_list().header, r_ninno0_list().header);
  // What sets the four-year list apart from the three-year one is its age range, here the single
  // encoded age 104.
  EXPECT_EQ(r_ninno4_list().ages, (std::pair<int64_t, int64_t>{104, 104}));
  // The under-one list has no range of its own; its rules test the age themselves, as the next
  // test shows.
  EXPECT_FALSE(r_ninno0_list().ages);
  // The second argument is the number of columns wanted: four identity widths, then 10 for each
  // event column. The wide list differs in the name column, 70 against 30, and in the record
  // number, 10 against 8.
  EXPECT_EQ(lcampos_widths(r_ninno0_list(), 6), (std::vector<double>{9, 10, 30, 8, 10, 10}));
  EXPECT_EQ(lcampos_widths(r_ninno_list(), 5), (std::vector<double>{9, 10, 70, 10, 10}));
}

TEST(ChildListRules, TheUnderOneRulesTestTheirAgeBandsAndWholeItems) {
  const ChildList& list = r_ninno0_list();
  // The age edges come first: Z001 with lab 1 stamps col01 at 28 and col03 at 29, and nothing at
  // 62. The rest vary the items. E44 needs a blank lab, RE44 with TP needs a PR lab beside it, and
  // RE660 with TP needs both PR and PC.
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    std::set<std::string> columns;
  } cases[] = {
      {"edad=28", {"DZ001  1  "}, {"col01"}},
      {"edad=0", {"DZ001  2  "}, {"col02"}},  // an empty age is at most 28
      {"edad=29", {"DZ001  1  "}, {"col03"}},
      {"edad=61", {"DZ001  11 "}, {"col13"}},
      {"edad=62", {"DZ001  1  "}, {}},
      {"edad=56", {"DZ017  X  "}, {"col15"}},
      {"edad=57", {"DZ017  "}, {}},
      {"edad=10", {"DZ298  SF1"}, {"col16"}},
      {"edad=58", {"DZ298  SF1", "DZ298  6  "}, {"col21", "col32"}},
      {"edad=40", {"DZ006  ED "}, {"col46", "col49"}},
      {"edad=40", {"DE44   X  "}, {}},
      {"edad=40", {"DE44      "}, {"col40"}},
      {"edad=40", {"RE44   TP "}, {}},
      {"edad=40", {"RE44   TP ", "DZ001  PR "}, {"col41"}},
      {"edad=40", {"RE660  TP ", "DZ001  PR "}, {}},
      {"edad=40", {"RE660  TP ", "DZ001  PR ", "DZ002  PC "}, {"col39"}},
      {"edad=40", {"RR620  PC "}, {"col48"}},
      {"edad=40", {"PZ001  1  "}, {}},  // the type letter is part of the test
  };
  // Whole sets are compared, so a case that should stamp one column also fails when a second is
  // stamped. Z006 with lab ED is meant to stamp two.
  for (const auto& c : cases) EXPECT_EQ(stamped(list, c.slots, c.fields), c.columns) << c.fields << " " << c.slots[0];
}

TEST(ChildListRules, TheOneToElevenYearRulesStampTheirOwnColumns) {
  // No age is set in these records; what is tested is the items alone. One item can mean different
  // columns from list to list: Z298 with lab 10 is col23 in the one-year list and col21 in the
  // two-year list, while Z001 with lab 6 is col06 in the first and nothing in the second.
  const struct {
    const ChildList& list;
    std::vector<std::string> slots;
    std::set<std::string> columns;
  } cases[] = {
      {r_ninno1_list(), {"DZ001  6  "}, {"col06"}},
      {r_ninno1_list(), {"DZ298  1  "}, {"col16"}},
      {r_ninno1_list(), {"DZ298  10 "}, {"col23"}},
      {r_ninno1_list(), {"DZ298  7  "}, {"col17"}},
      {r_ninno1_list(), {"DZ006  ED "}, {"col40", "col43"}},
      {r_ninno1_list(), {"RE660  PE ", "DZ001  PC ", "DZ002  PR "}, {"col33"}},
      {r_ninno1_list(), {"RE660  PE ", "DZ001  PC "}, {}},
      {r_ninno1_list(), {"DZ001  1  ", "DZ017  ", "DZ298  3  "}, {"col01", "col07", "col20"}},
      {r_ninno2_list(), {"DZ001  5  "}, {}},
      {r_ninno2_list(), {"DZ001  6  "}, {}},
      {r_ninno2_list(), {"DZ298  10 "}, {"col21"}},
      {r_ninno2_list(), {"DZ298  1  "}, {"col14"}},
      {r_ninno2_list(), {"RE660  TP ", "DZ001  PC ", "DZ002  PR "}, {"col31"}},
      {r_ninno2_list(), {"DZ006  ED "}, {"col38", "col41"}},
      {r_ninno3_list(), {"DZ001  5  "}, {}},
      {r_ninno3_list(), {"DZ001  10 "}, {}},
      {r_ninno3_list(), {"DZ298  VA2"}, {"col08"}},
      {r_ninno3_list(), {"DZ298  SF1", "DZ298  1  "}, {}},
      {r_ninno3_list(), {"RE660  TP ", "DZ001  PC "}, {}},
      {r_ninno3_list(), {"RE660  TP ", "DZ001  PC ", "DZ002  PR "}, {"col14"}},
      {r_ninno3_list(), {"RE44   TP ", "DZ001  PC "}, {"col16"}},
      {r_ninno3_list(), {"DE669  IMC"}, {}},
      {r_ninno3_list(), {"DZ006  ED "}, {"col21", "col24"}},
      {r_ninno5_list(), {"DE669  IMC"}, {"col04"}},
      {r_ninno5_list(), {"DE669     "}, {}},
      {r_ninno5_list(), {"RE669  IMC", "DZ001  PR "}, {"col05"}},
      {r_ninno5_list(), {"DZ006  XY "}, {"col06"}},
      {r_ninno5_list(), {"DZ001  2  "}, {}},
      {r_ninno5_list(), {"DZ001  1  ", "DZ119  "}, {"col01", "col03"}},
  };
  for (const auto& c : cases) EXPECT_EQ(stamped(c.list, c.slots), c.columns) << c.list.module << " " << c.slots[0];
}

TEST(ChildListRules, IdentityNumbersThatNameNoChildArePassedOver) {
  // The cases fit a reading of the leading digits as a number: "A1234567" has none and is passed
  // over, "-1234567" is below zero, and "1234ABCD" gives 1234 and is kept. On top of that come
  // fixed fillers such as 10000000, whose neighbour 10000001 is kept.
  const struct {
    const char* dni;
    bool skipped;
  } cases[] = {
      {"        ", true},  {"00000000", true},  {"01010101", true}, {"11111111", true}, {"10000000", true},
      {"A1234567", true},  {"   0000 ", true},   {"-1234567", true}, {"12345678", false}, {"00000001", false},
      {"  123456", false}, {"1234ABCD", false}, {"10000001", false},
  };
  // The quotes in the message make leading and trailing blanks visible.
  for (const auto& c : cases) EXPECT_EQ(skipped_identity(c.dni), c.skipped) << "'" << c.dni << "'";
}

// The lists' rules made into tests on the items stamp, record by record, the columns the rule
// engine finds: every text of the rules as a whole item, alone and beside the labs they may
// need, near misses, and texts that stand inside an item rather than at its start.
TEST(ChildListRules, TheCompiledEventTestsStampWhatTheRuleEngineFinds) {
  // Each differs from a possible rule text in a small way: a longer lab, another type letter, a
  // lab where a blank is wanted, or a text that begins one character late, as in "XDZ138  AB".
  const std::vector<std::string> near_misses = {
      "          ", "DZ001  10 ", "DZ001  1X ", "PZ001  1  ", "DE44   X  ", "XDZ138  AB", "DPC    1  ",
      "DZ00PR 1  ", "RE660  PC ", "RZ724  PR ", "DZ298  SF ", "DZ006     "};
  // Some rules need a PC or PR lab on another item, so every item is tried with neither, with each
  // alone and with both.
  const std::vector<std::vector<std::string>> labs = {{}, {"DZ001  PC "}, {"DZ002  PR "}, {"DZ002  PR ", "DZ003  PC "}};
  // Values on both sides of the age edges, so that a compiled test with an edge off by one differs
  // from the engine.
  const int64_t ages[] = {0, 28, 29, 55, 56, 57, 61, 62, 100, 101, 102, 103, 104, 105, 111, 112};
  // r_ninno and r_ninno4 are left out because they share their rule texts with lists that are
  // here.
  for (const ChildList* list :
       {&r_ninno0_list(), &r_ninno1_list(), &r_ninno2_list(), &r_ninno3_list(), &r_ninno5_list()}) {
    const RuleTable table = RuleTable::parse(list->rules_name, list->rules_text);
    std::vector<std::string> items = near_misses;
    // Each text the rules look for becomes an item of its own, padded with blanks and cut to ten
    // characters: "DZ006  " becomes "DZ006     ". A new rule is thus covered without touching this
    // test.
    for (const CountingRule& rule : table.rules)
      for (const RulePredicate& p : rule.predicates)
        if (p.kind == RulePredicate::Kind::Typed) items.push_back((p.text + "          ").substr(0, 10));
    std::vector<fixtures::Line> records;
    // Sixteen ages and four lab sets make 64 records for each item.
    for (const int64_t age : ages)
      for (size_t i = 0; i < items.size(); ++i)
        for (const std::vector<std::string>& with : labs) {
          // Each item stands beside the next one in the list, and the remainder pairs the last
          // with the first, so records that meet two rules at once are tried too.
          std::vector<std::string> slots = {items[i], items[(i + 1) % items.size()]};
          slots.insert(slots.end(), with.begin(), with.end());
          records.push_back(rec("edad=" + std::to_string(age), slots));
        }
    // Declared before the table so that it is destroyed after it: the folder must outlive the file
    // that is open inside it.
    fixtures::TempFolder tmp;
    const dbf::Table year =
        dbf::Table::open(fixtures::write_year_table(tmp.path(), "vok", 2019, records), dbf::Access::ReadOnly);
    // Two readings start from the same parsed table: the plan and evaluator here, and the compiled
    // tests below. A difference can then only come from how the rules are applied.
    const RulePlan plan(table);
    RuleEvaluator evaluator(plan);
    RecordItems engine_items(year);
    const EventTests tests(table);
    RecordTexts texts(tests);
    const reg::SlotFields slots(year);
    reg::CodedItems items_of_row;
    std::vector<RuleHit> hits;
    year.scan([&](const dbf::Row& row) {
      engine_items.load(row);
      // The vector is reused for all rows; clearing it keeps the hits of one row out of the
      // expected columns of the next.
      hits.clear();
      evaluator.evaluate(engine_items, hits);
      std::set<std::string> expected, compiled;
      for (const RuleHit& h : hits) expected.insert(plan.target(h.target));
      items_of_row.load(row, slots);
      // The callback receives a column index from 0, while the rules name columns from 1 in two
      // digits: index 0 is col01 and index 48 is col49.
      tests.for_each_met(engine_items.edad(), texts.of(items_of_row),
                         [&](uint32_t c) { compiled.insert(fmt::format("col{:02}", c + 1)); });
      EXPECT_EQ(compiled, expected) << list->module << " age " << engine_items.edad() << " " << engine_items.coded();
    });
  }
}

TEST(ChildListRules, OnlyAgeAndTextTestsCompileToEventTests) {
  // Four forms the event tests refuse: a test on sex, a rule per slot, a text with a semicolon,
  // and a target that is not "col" with a number. Refusing them when the tests are built keeps a
  // rule from being dropped silently, which would leave its column empty.
  for (const char* rules : {"col01: sex F and \"DZ001  \"\n", "col01 per slot: item contains \"Z001\"\n",
                            "col01: \"DZ001  ;DZ002\"\n", "colA: \"DZ001  \"\n"})
    EXPECT_THROW(EventTests(RuleTable::parse("test", rules)), std::logic_error) << rules;
}

}  // namespace
}  // namespace vok::talvero::child_lists
