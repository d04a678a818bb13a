// The child-health format's counting tables, era by era, through the rule test runner; the
// sheet maps they are checked against; the cells an empty age can reach; the 419-key map.

#include <gtest/gtest.h>

#include <set>

#include "talvero/reports/programmes/child_health/format_301.h"
#include "talvero/reports/programmes/child_health/ninno_sheet_map.h"
#include "talvero/reports/programmes/child_health/r_ninno_fto.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

// Runs the counting tables of three eras on single made-up records and compares the cells that are
// not 0, then checks the sheet maps and the keyed cell map on their own. A Case goes through
// count(), which builds one record from its field text and item slots, runs the table of the given
// year and drops the zeros, so a stray cell fails a case as surely as a missing one. The years
// 2014, 2016 and 2018 stand for their eras. Encoded ages are days when small, 50 plus the months,
// or 100 plus the years: 54 is 4 months and 103 is 3 years.
struct Case {
  const char* what;
  const char* record;
  // Ten characters to an item: the type letter, the code padded to six, and the lab padded to
  // three. "DZ001  2  " is type D, code Z001, lab 2, so the blanks matter.
  std::vector<std::string> slots;
  fixtures::RuleTotals counts;  // the cells that are not 0
};

// With one record per run, a total above 1 can only come from a lab added as an amount: D99460
// with lab 25 gives n(1,1) = 25. An empty expected map asserts that the record counts nowhere.
fixtures::RuleTotals count(int year, const Case& c) {
  return fixtures::nonzero(fixtures::run_rules_table(r_ninno_fto_rules(year), {rec(c.record, c.slots)}));
}

TEST(ChildHealthRules, From2015To2017) {
  // Several cases differ in one thing only. Lab P03 gives nothing at age 52 but falls to column
  // 14, the one for other labs, at age 57. Z001 with lab 2 moves from row 122 at 10 days to row 30
  // at 3 years, while the column stays 2.
  const Case cases[] = {
      {"a newborn of 10 days, control 2", "edad=10", {"DZ001  2  "}, {{"n(122,2)", 1}}},
      {"the same at 3 years", "edad=103", {"DZ001  2  "}, {{"n(30,2)", 1}}},
      {"the lab after Z001 is Z001's own, not Z0017's", "edad=103", {"DZ0017 IA ", "DZ001  5  "},
       {{"n(30,5)", 1}, {"n(49,1)", 1}}},
      {"control 12 at 2 years is another value", "edad=102", {"DZ001  12 "}, {{"n(29,12)", 1}}},
      {"a P-typed control with a number counts nowhere", "edad=103", {"PZ001  3  "}, {}},
      {"APP140 births", "fichafam=APP140 edad=0", {"D99460 25 "}, {{"n(1,1)", 25}}},
      {"iron at 4 months goes to row 40 only", "edad=54", {"DZ298  SF1"}, {{"n(40,1)", 1}}},
      {"iron at 1 month", "edad=51", {"DZ298  SF1"}, {{"n(39,1)", 1}}},
      {"two iron items at 8 months", "edad=58", {"DZ298  3  ", "DZ298  TA "}, {{"n(41,3)", 1}, {"n(41,13)", 1}}},
      {"another iron lab at 2 years", "edad=102", {"DZ298  XYZ"}, {{"n(43,14)", 1}}},
      {"P03 at 2 months is listed", "edad=52", {"DZ298  P03"}, {}},
      {"P03 at 7 months is another lab", "edad=57", {"DZ298  P03"}, {{"n(41,14)", 1}}},
      {"anaemia before parasites", "edad=102", {"DD509     ", "DB680     "}, {{"n(114,7)", 1}}},
      {"a severe stunting counts besides its plain column", "edad=107", {"DE45X  TE ", "DZ999  SEV"},
       {{"n(70,11)", 1}, {"n(70,13)", 1}}},
      {"watery diarrhoea with dehydration counts in both rows", "edad=102", {"DA010     ", "DE86X     "},
       {{"n(104,2)", 1}, {"n(108,2)", 1}}},
      {"12 years and more: no age class", "edad=112", {"DZ001  2  ", "DZ0017 IA "}, {{"n(49,1)", 1}}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's text
  // names the one that failed.
  for (const Case& c : cases) EXPECT_EQ(count(2016, c), c.counts) << c.what;
}

// Row numbers of this era differ from those of 2015 to 2017: iron with lab 4 at 4 months is
// n(49,4), and dehydration moves from row 108 to row 125. Expectations therefore cannot be copied
// from one table to the other.
TEST(ChildHealthRules, From2018) {
  // Some rules exclude each other and some add up. DD509 beside DB829 gives only n(133,7), and
  // three nutrition items give only n(85,2), but DA010 beside DE86X counts in rows 122 and 125.
  // With APP980, DU801 with lab 7 adds 1 to column 1 and 7 to column 2 of row 135.
  const Case cases[] = {
      {"iron at 4 months, lab 4", "edad=54", {"DZ298  4  "}, {{"n(49,4)", 1}}},
      {"iron at 2 months, lab 2: no supplement cell", "edad=52", {"DZ298  2  "}, {}},
      {"iron SF5 at 5 months", "edad=55", {"DZ298  SF5"}, {{"n(48,5)", 1}}},
      {"P03 at 8 months: its P-code row and another lab", "edad=58", {"DZ298  P03"}, {{"n(57,3)", 1}, {"n(50,14)", 1}}},
      {"J180 at 3 years", "edad=103", {"DJ180     "}, {{"n(120,4)", 1}}},
      {"J180 at 7 years counts in no IRA row", "edad=107", {"DJ180     "}, {}},
      {"APP140 births and TVA", "fichafam=APP140 edad=0", {"D99460 12 ", "DZ999  TVA"}, {{"n(1,1)", 12}, {"n(3,1)", 1}}},
      {"watery diarrhoea with dehydration", "edad=102", {"DA010     ", "DE86X     "}, {{"n(122,2)", 1}, {"n(125,2)", 1}}},
      {"dehydration and shock count in one row only", "edad=102", {"DA010     ", "DE86X     ", "DR571     "},
       {{"n(122,2)", 1}, {"n(125,2)", 1}}},
      {"anaemia before parasites", "edad=102", {"DD509     ", "DB829     "}, {{"n(133,7)", 1}}},
      {"the earlier nutrition arm takes the record", "edad=104", {"DE660  TP ", "RE660  PE ", "DZ999  PR "},
       {{"n(85,2)", 1}}},
      {"Z391 at 6 months", "edad=56", {"DZ391     "}, {{"n(63,1)", 1}}},
      {"AI at 6 months counts nowhere", "edad=56", {"DZ0017 AI "}, {}},
      {"a P-typed Z001 supplies the lab read", "edad=10", {"PZ001  13 ", "DZ001  2  "}, {{"n(24,12)", 1}}},
      {"U8172 with lab 1A", "edad=10", {"DU8172 1A "}, {{"n(34,1)", 1}}},
      {"APP980 counts as APP98", "fichafam=APP980 edad=0", {"DU801  7  "}, {{"n(135,1)", 1}, {"n(135,2)", 7}}},
      {"IRA row 116 is counted", "edad=103", {"DJ010     "}, {{"n(116,4)", 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(count(2018, c), c.counts) << c.what;
}

// Ages are tried on both sides of the class edges: 28 and 29, 51 and 52, 61 and 62, 100 and 101,
// 104 and 105, 111 and 112. Condition C adds to the n_atc total alone, R adds to both, and a blank
// one adds to neither.
TEST(ChildHealthRules, To2014CountsAttendedAndAttentionsByAge) {
  // No slots here: the totals of this era are checked on age and condition alone, and the record
  // text doubles as the failure label.
  const struct {
    const char* record;
    fixtures::RuleTotals counts;
  } cases[] = {
      {"edad=28", {{"n_atd_0_28", 1}, {"n_atc_0_28", 1}}},
      {"edad=0", {{"n_atd_0_28", 1}, {"n_atc_0_28", 1}}},
      {"edad=29", {{"n_atd_29_51", 1}, {"n_atc_29_51", 1}}},
      {"edad=51", {{"n_atd_29_51", 1}, {"n_atc_29_51", 1}}},
      {"edad=52 establec=R", {{"n_atd_52_61", 1}, {"n_atc_52_61", 1}}},
      {"edad=61 establec=C", {{"n_atc_52_61", 1}}},
      {"edad=101", {{"n_atd_101_104", 1}, {"n_atc_101_104", 1}}},
      {"edad=104", {{"n_atd_101_104", 1}, {"n_atc_101_104", 1}}},
      {"edad=105", {{"n_atd_105_111", 1}, {"n_atc_105_111", 1}}},
      {"edad=111 establec=C", {{"n_atc_105_111", 1}}},
      {"edad=62", {}}, {"edad=100", {}}, {"edad=112", {}},
      {"edad=30 establec=_", {}},  // a blank condition
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules_table(r_ninno_fto_rules(2014), {rec(c.record)})), c.counts)
        << c.record;
}

// The cells of the 2018 table a record of encoded age 0 can reach: the rules whose age and
// class terms all hold at 0.
TEST(ChildHealthRules, AnEmptyAgeReachesOnlyTheCellsWithoutAnAgeClassBeyondItsOwn) {
  // The rules are inspected rather than run, because a run would reach only the cells whose item
  // tests the record happens to meet. A set is used since several rules may feed one cell.
  std::set<std::pair<int, int>> reached;
  for (const CountingRule& rule : r_ninno_fto_rules(2018).rules) {
    // Starting from true makes a rule without any age test count as reachable, which is how rows
    // 111 and 112 come in.
    bool holds = true;
    for (const RulePredicate& p : rule.predicates) {
      if (p.kind == RulePredicate::Kind::Age) holds = holds && p.from <= 0 && 0 <= p.to;
      // Item tests and the other kinds are passed over, so the result is the widest set of cells
      // that age 0 allows, whatever the items.
      if (p.kind != RulePredicate::Kind::AgeClass) continue;
      // This value stays 0 when no band holds age 0, so a rule asking for class 1 or higher then
      // fails.
      int64_t value = 0;
      // Bands are tried in order and the first one holding 0 decides; without the break a later
      // overlapping band would replace its value.
      for (const auto& [from, to, v] : p.class_bands)
        if (from <= 0 && 0 <= to) {
          value = v;
          break;
        }
      holds = holds && p.from <= value && value <= p.to;
    }
    // Only the first target is looked at, and it must name an n(row,col) cell because the result
    // of ninno_cell is dereferenced at once.
    if (holds) reached.insert({ninno_cell(rule.targets[0])->row, ninno_cell(rule.targets[0])->col});
  }
  // Written out by hand instead of derived from the table, so it can disagree with it. It comes to
  // 99 cells: 22 in rows 1 to 22, 8 in the single rows, 4 in rows 73 and 74, 9 and 7 in rows 48
  // and 55, 9 in rows 122 to 130, 14 in rows 111 and 112, and 26 in rows 135 to 139.
  std::set<std::pair<int, int>> expected;
  for (int r = 1; r <= 22; ++r) expected.insert({r, 1});
  for (int r : {64, 66, 68, 69, 70, 71, 72, 80}) expected.insert({r, 1});
  expected.insert({73, 1}), expected.insert({73, 2}), expected.insert({74, 1}), expected.insert({74, 2});
  for (int c = 6; c <= 14; ++c) expected.insert({48, c});
  for (int c = 6; c <= 12; ++c) expected.insert({55, c});
  for (int r = 122; r <= 130; ++r) expected.insert({r, 1});
  for (int c = 1; c <= 7; ++c) expected.insert({111, c}), expected.insert({112, c});  // no age tested
  for (int r = 135; r <= 137; ++r)
    for (int c = 1; c <= 6; ++c) expected.insert({r, c});
  for (int r = 138; r <= 139; ++r)
    for (int c = 1; c <= 4; ++c) expected.insert({r, c});
  // Equality works both ways: a rule that loses its age test adds a cell, and one that gains a
  // test excluding 0 removes one.
  EXPECT_EQ(reached, expected);
}

TEST(ChildHealthSheetMaps, EveryRuleCellReachesTheSheetOnce) {
  const NinnoSheetMap& m2016 = NinnoSheetMap::for_year(2016);
  const NinnoSheetMap& m2018 = NinnoSheetMap::for_year(2018);
  // Sheet columns are no fixed distance from the rule columns: in 2016, row 30 sends column 5 to 8
  // but column 12 to 16. Places must be looked up, not computed with an offset.
  const struct {
    const NinnoSheetMap* map;
    NinnoCell cell;
    uint32_t row, col;
  } cases[] = {{&m2016, {122, 2}, 45, 5},  {&m2016, {30, 2}, 52, 5},  {&m2016, {30, 5}, 52, 8},
               {&m2016, {30, 12}, 52, 16}, {&m2016, {43, 14}, 96, 18}, {&m2016, {103, 5}, 216, 15},
               {&m2018, {49, 4}, 93, 8},   {&m2018, {120, 4}, 228, 10}, {&m2018, {1, 1}, 10, 6},
               {&m2018, {3, 1}, 12, 6},    {&m2018, {122, 2}, 241, 8},  {&m2018, {125, 2}, 245, 8},
               {&m2018, {116, 1}, 223, 7}, {&m2018, {117, 5}, 224, 11}, {&m2018, {52, 14}, 96, 18}};
  for (const auto& c : cases) {
    const std::optional<SheetPlace> place = c.map->place(c.cell);
    // ASSERT, because the lines below dereference the place and an empty one must end the test
    // first.
    ASSERT_TRUE(place) << c.cell.row << "," << c.cell.col;
    EXPECT_EQ(place->row, c.row) << c.cell.row << "," << c.cell.col;
    EXPECT_EQ(place->col, c.col) << c.cell.row << "," << c.cell.col;
  }
  // A cell outside the map's ranges gives an empty place, not an error; the caller has to test for
  // it.
  EXPECT_FALSE(m2016.place({23, 1}));
  EXPECT_FALSE(m2018.place({160, 1}));
  EXPECT_EQ(m2018.cells().size(), 987u);  // every cell of the ranges, zeros included

  // A rule whose cell the sheet lacks stops the table when it loads, naming its line.
  const RuleTable stray = RuleTable::parse("stray.rules", "n(1,1): true\nn(23,1): true\n");
  // A try block instead of EXPECT_THROW, since the message is checked as well. The stray cell is
  // in the second line of the text, hence ":2:", and n(1,1) before it passes.
  try {
    check_rules_reach_sheet(stray, m2016);
    ADD_FAILURE() << "no error";
  } catch (const RuleTableError& e) {
    EXPECT_EQ(std::string(e.what()), "stray.rules:2: n(23,1) reaches no cell of the sheet");
  }
}

TEST(Format301, KeysAndTheCellMap) {
  // The key is the code cut to five characters, then row and column each right-aligned to three.
  // "3011099", 10 and 2 therefore give "30110", " 10" and "  2".
  EXPECT_EQ(format_301_key("30101", 7, 11), "30101  7 11");
  EXPECT_EQ(format_301_key("3011099", 10, 2), "30110 10  2");
  const std::vector<Format301Cell>& cells = format_301_cells();
  ASSERT_EQ(cells.size(), 419u);
  // Loading the cells into a map merges equal keys, so finding 419 again proves that no key occurs
  // twice.
  std::map<std::string, std::pair<uint32_t, uint32_t>> by_key;
  for (const Format301Cell& c : cells) by_key[c.key] = {c.sheet_row, c.sheet_col};
  EXPECT_EQ(by_key.size(), 419u);
  const struct {
    const char* key;
    uint32_t row, col;
  } cases[] = {{"30101  1  2", 12, 6},  {"30101  7  2", 18, 6},  {"30102  9  8", 27, 16}, {"30107  2  2", 49, 15},
               {"30109  4 13", 72, 26}, {"30110 12  3", 89, 6},  {"30113 10  3", 89, 26}, {"30114 12  2", 102, 19},
               {"30115 12  6", 118, 15}, {"30118  6  4", 150, 8}, {"30119  1  4", 169, 10}, {"30120  2  3", 178, 8}};
  for (const auto& c : cases) EXPECT_EQ(by_key.at(c.key), std::make_pair(c.row, c.col)) << c.key;
  // Row 4, column 3 of 30118 has no place in the map, although column 4 of row 6 does; the tally
  // has to pass over such a key.
  EXPECT_FALSE(by_key.contains("30118  4  3"));
}

}  // namespace
}  // namespace vok::talvero
