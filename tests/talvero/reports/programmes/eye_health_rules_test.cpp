// The eye-health report's 97 counting rows through the rule test runner, the shape of its
// rule table, and where its rows and age columns go on the sheet.

#include <gtest/gtest.h>

#include <set>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/eye_health/r_ocular_fto.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

// Builds one record from the slots and fields, runs it through the whole rule table and drops rows
// with a zero total. The rule cases compare that map whole, so a row that counts without being
// named fails too. The other tests check the parsed table's shape and where rows and ages land on
// the sheet. A full slot is ten characters: type, six of blank-padded code, three of lab.
RuleTotals counted(const std::vector<std::string>& slots, const std::string& fields = "") {
  return fixtures::nonzero(fixtures::run_rules(r_ocular_fto_rules(), {rec(fields, slots)}));
}

TEST(EyeHealthRules, TheTableHoldsItsRowsAndLists) {
  const RuleTable table = RuleTable::parse("r_ocular_fto.rules", r_ocular_fto_rules());
  ASSERT_EQ(table.rules.size(), eye_health::kRows);
  std::set<std::string> rows;
  for (const CountingRule& rule : table.rules) {
    ASSERT_EQ(rule.targets.size(), 1u);
    rows.insert(rule.targets[0]);
  }
  // The set drops repeats, so its size shows that no two rules share a target. Names sort as text,
  // and the zero in r01 keeps that order equal to the numbers'.
  EXPECT_EQ(rows.size(), eye_health::kRows);
  EXPECT_EQ(*rows.begin(), "r01");
  EXPECT_EQ(*rows.rbegin(), "r97");

  // Rows 25 and 26: the same 22 codes in the same order, with DVR and with DVC.
  const auto items = [&](const std::string& row) {
    // Gathers one row's predicate texts in table order. An unknown row gives an empty list, so the
    // sizes are asserted before anything is indexed.
    std::vector<std::string> codes;
    for (const CountingRule& rule : table.rules)
      if (rule.targets[0] == row)
        for (const RulePredicate& p : rule.predicates) codes.push_back(p.text);
    return codes;
  };
  const std::vector<std::string> dvr = items("r25"), dvc = items("r26");
  ASSERT_EQ(dvr.size(), 22u);
  ASSERT_EQ(dvc.size(), 22u);
  for (size_t i = 0; i < dvr.size(); ++i) {
    EXPECT_EQ(dvr[i].substr(0, 7), dvc[i].substr(0, 7));
    EXPECT_EQ(dvr[i].substr(7), "DVR");
    EXPECT_EQ(dvc[i].substr(7), "DVC");
  }
  // Rows 46 to 63: six surgery codes, each with labs 1, 2 and 3 in three rows in turn.
  for (int row = 46; row <= 63; ++row) {
    const std::vector<std::string> item = items("r" + std::to_string(row));
    ASSERT_EQ(item.size(), 1u);
    // For row 50, (50 - 46) % 3 + 1 = 2, so its lab is "2  ".
    EXPECT_EQ(item[0].substr(7), std::to_string((row - 46) % 3 + 1) + "  ") << row;
    // Integer division finds the first row of the group of three: for row 50, 46 + 4 / 3 * 3 = 49.
    EXPECT_EQ(item[0].substr(0, 7), items("r" + std::to_string(46 + (row - 46) / 3 * 3))[0].substr(0, 7));
  }
}

TEST(EyeHealthRules, EachRowCountsWhatItsConditionHolds) {
  // Totals can pass one: in the second case five 99173 slots are each followed by a slot with lab
  // 40, the last by Z010, so r09 is 5. Rows such as r16 and r20 still give 1 when their code
  // stands in two slots.
  const struct {
    const char* what;
    std::vector<std::string> slots;
    RuleTotals rows;
    std::string fields = "";
  } cases[] = {
      {"screening with acuity 20/20", {"D99173 20 "}, {{"r01", 1}, {"r06", 1}}},
      {"the next slot's lab counts whatever its code",
       {"D99173    ", "D99173 40 ", "D99173 40 ", "D99173 40 ", "D99173 40 ", "DZ010  40 "},
       {{"r01", 1}, {"r02", 1}, {"r08", 1}, {"r09", 5}}},
      {"a P-type 99173 is no screening, yet its lab follows one", {"D99173    ", "P99173 20 "}, {{"r01", 1}, {"r07", 1}}},
      {"counselling needs the eye-condition flag", {"D99401 1  "}, {}},
      {"... which a P-type H5 code sets", {"D99401 1  ", "PH521     "}, {{"r03", 1}}},
      {"... and 99173 as one of its procedures", {"D99401 1  ", "D99173    "}, {{"r01", 1}, {"r03", 1}}},
      {"92100 N in two slots", {"D92100 N  ", "D92100 N  "}, {{"r16", 1}, {"r97", 1}}},
      {"92100 A beside H400 N", {"D92100 A  ", "DH400  N  "}, {{"r96", 1}, {"r97", 1}, {"r28", 1}, {"r44", 1}}},
      {"a lower-case lab is another lab", {"D92100 n  ", "DZ010  A  "}, {{"r02", 1}, {"r17", 1}}},
      {"a cataract code of type P passes the procedures' test only", {"PH250  DVR", "D99173    "},
       {{"r01", 1}, {"r27", 1}}},
      {"both lab columns", {"DH250  DVR", "DH409  DVC"}, {{"r25", 1}, {"r26", 1}, {"r31", 1}, {"r45", 1}}},
      {"82947 beside H281 or H401", {"D82947    ", "DH281     ", "DH401     "}, {}},
      {"82947 beside the three-character H26", {"D82947    ", "DH26      "}, {{"r30", 1}}},
      {"76516 alone", {"D76516    "}, {{"r29", 1}}},
      {"H543 with DVR", {"DH543  DVR"}, {{"r18", 1}, {"r25", 1}}},
      {"surgery by its lab", {"D66982 1  ", "D66982 2  ", "D66984 02 "}, {{"r46", 1}, {"r47", 1}}},
      {"counselling beside a type-D cataract", {"D99401 1  ", "", "", "DH259     "}, {{"r03", 1}, {"r35", 1}, {"r64", 1}}  /* H259 is an eye code too */},
      {"... not beside a type-P one", {"D99401 2  ", "PH259     "}, {}},
      {"follow-up by the number in its lab", {"DZ489  1  ", "DZ488  6  "}, {{"r66", 1}, {"r70", 1}}},
      {"a lab of 4 is row 69, not 70", {"DZ489  4  "}, {{"r69", 1}}},
      {"another slot's lab does not count for row 70", {"DZ489  1  ", "DH539  8  "}, {{"r66", 1}, {"r79", 1}}},
      {"follow-up beside 99173, 92100 and H351", {"DZ489     ", "D99173    ", "D92100    ", "DH351     "},
       {{"r01", 1}, {"r71", 1}, {"r72", 1}, {"r75", 1}, {"r78", 1}}},
      {"Z488 with H351 is not row 78", {"DZ488     ", "DH351     "}, {{"r75", 1}}},
      {"care unit 303102", {"DH539     "}, {{"r79", 1}, {"r83", 1}}, "cod_servsa=303102"},
      {"another care unit", {"DH539     "}, {{"r79", 1}}, "cod_servsa=302305"},
      {"H542 counts twice over", {"DH542     ", "DH542     "}, {{"r20", 1}, {"r80", 1}}},
      {"eyelid either code once", {"DH028     ", "DH029     "}, {{"r90", 1}}},
  };
  for (const auto& c : cases) {
    // Zeros are left out to match what counted returns; an empty list therefore demands that no
    // row counts.
    RuleTotals expected;
    for (const auto& [row, total] : c.rows)
      if (total != 0) expected.emplace(row, total);
    EXPECT_EQ(counted(c.slots, c.fields), expected) << c.what;
  }
}

TEST(EyeHealthLayout, AgeColumnsAndTheRowMap) {
  // The values meet at column edges: 102 and 103, 105 and 106, 117 and 118, 129 and 130, 159 and
  // 160. Age 0 has no column.
  const struct {
    int64_t edad;
    std::optional<size_t> column;
  } ages[] = {{0, std::nullopt}, {1, 1}, {102, 1}, {103, 2}, {105, 2}, {106, 3}, {117, 4},
              {118, 5}, {129, 5}, {130, 6}, {159, 7}, {160, 8}, {199, 8}};
  for (const auto& a : ages) EXPECT_EQ(eye_health::age_column(a.edad), a.column) << a.edad;

  std::set<uint32_t> used;
  uint32_t rows = 0;
  // insert gives false when two report rows land on one sheet row; the tally beside it shows that
  // the blocks cover as many rows as the table.
  for (const eye_health::RowBlock& b : eye_health::row_map())
    for (uint32_t r = b.first; r <= b.last; ++r, ++rows) EXPECT_TRUE(used.insert(eye_health::sheet_row(r)).second) << r;
  EXPECT_EQ(rows, eye_health::kRows);
  // Rows 96 and 97 sit between 16 and 17 on the sheet, so no fixed offset turns a report row into
  // a sheet row.
  EXPECT_EQ(eye_health::sheet_row(16), 28u);
  EXPECT_EQ(eye_health::sheet_row(96), 29u);
  EXPECT_EQ(eye_health::sheet_row(97), 30u);
  EXPECT_EQ(eye_health::sheet_row(17), 31u);
  EXPECT_EQ(eye_health::sheet_row(95), 133u);
  // Sheet rows that no count may land on. From 11, where r01 goes, to 133 there are 123 rows; less
  // these 26, 97 remain.
  for (const uint32_t left : {16, 27, 32, 40, 43, 44, 49, 65, 66, 70, 74, 78, 82, 86, 90, 93, 101, 102, 105, 106, 111,
                              112, 114, 117, 122, 129})
    EXPECT_EQ(used.count(left), 0u) << left;
}

}  // namespace
}  // namespace vok::talvero
