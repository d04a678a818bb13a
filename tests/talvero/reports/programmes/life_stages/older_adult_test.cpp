// The older-adult report: its 64 rules through the rule test runner, its columns by age band
// and sex, and the report end to end into a copy of the template, read back by an
// independent reader.

#include "talvero/reports/programmes/life_stages/r_adulto_mayor_fto.h"

#include <gtest/gtest.h>

#include <set>

#include "talvero/records/rule_table.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/programmes/life_stages/life_stage_report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;
namespace oa = older_adult;

// Runs one record without any fields, since these rules look at the slots alone; age and sex enter
// later, through the column.
RuleTotals counted(const std::vector<std::string>& slots) {
  return fixtures::nonzero(fixtures::run_rules(r_adulto_mayor_fto_rules(), {rec("", slots)}));
}

// Together the checks tie three things: one rule for each array row, no gap in the array rows, and
// no sheet row used twice.
TEST(OlderAdultRules, TheTableHoldsOneRuleForEachRowAndTheMapEachCellOnce) {
  const RuleTable table = RuleTable::parse("r_adulto_mayor_fto.rules", r_adulto_mayor_fto_rules());
  std::set<std::string> rows;
  // at(0) throws for a rule without a target, so such a rule fails the test instead of being read
  // out of bounds.
  for (const CountingRule& rule : table.rules) rows.insert(rule.targets.at(0));
  EXPECT_EQ(table.rules.size(), oa::kRows);
  // As many distinct targets as rules means that no two rules share a first target.
  EXPECT_EQ(rows.size(), oa::kRows);
  // The set sorts as text, which equals number order here because the names are padded to two
  // digits.
  EXPECT_EQ(*rows.begin(), "r01");
  EXPECT_EQ(*rows.rbegin(), "r64");

  // Every array row once, in order, on sheet rows that rise and never meet.
  std::set<uint32_t> sheet_rows;
  uint32_t next = 1;
  for (const oa::RowBlock& b : oa::row_map()) {
    // Each block must start right after the previous one ends; a gap or an overlap in the array
    // rows fails at the block where it occurs.
    EXPECT_EQ(b.first, next);
    next = b.last + 1;
    for (uint32_t r = b.first; r <= b.last; ++r) EXPECT_TRUE(sheet_rows.insert(b.sheet_row + r - b.first).second) << r;
  }
  // After the last block next stands one past its end, so this catches rows missing at the tail,
  // which the loop cannot see.
  EXPECT_EQ(next, oa::kRows + 1);
  // 64 rows by 6 columns make the 384 counter cells.
  EXPECT_EQ(sheet_rows.size() * oa::kColumns, 384u);
  EXPECT_EQ(*sheet_rows.begin(), 12u);
  EXPECT_EQ(*sheet_rows.rbegin(), 97u);
}

// Column 0 means the record is counted nowhere. The bands 160-169, 170-179 and 180 upwards take
// two columns each, men first: 175 with M is the second band's first column, 3. The cases stand on
// both sides of each limit, and a lower-case f is no valid sex.
TEST(OlderAdultRules, ColumnsAreTheAgeBandBySex) {
  const struct {
    int64_t edad;
    char sexo;
    size_t column;
  } cases[] = {{159, 'M', 0}, {160, 'M', 1}, {169, 'F', 2}, {170, 'M', 3}, {175, 'M', 3}, {179, 'F', 4},
               {180, 'M', 5}, {185, 'F', 6}, {199, 'F', 6}, {175, ' ', 0}, {175, 'X', 0}, {175, 'f', 0}};
  for (const auto& c : cases) EXPECT_EQ(oa::column(c.edad, c.sexo), c.column) << c.edad << c.sexo;
}

// A code is compared with its padding, so Z6541 does not pass for Z654. Two slots that satisfy the
// same rule count once, as 55700 and 55705 do in r45. The last six cases fix r64: 99344 alone in
// slot 1 is not enough, a further slot is needed, and a 99401 in the record gives r38 instead.
TEST(OlderAdultRules, EachRowCountsWhatItsConditionHolds) {
  const struct {
    const char* what;
    std::vector<std::string> slots;
    RuleTotals rows;
  } cases[] = {
      {"violence screening with a family problem and abuse", {"DU140  VIF", "DZ654     ", "DR456     "},
       {{"r07", 1}, {"r11", 1}, {"r12", 1}, {"r18", 1}}},
      {"a code-first text of any type", {"PZ008  AS ", "RC8002 TA "}, {{"r01", 1}, {"r06", 1}}},
      {"Z654 needs its two blanks", {"DU140  AD ", "DZ6541    ", "DZ720     "}, {{"r09", 1}, {"r14", 1}}},
      {"99209 with lab 12 is four or more", {"D99209 12 "}, {{"r32", 1}}},
      {"99209 with lab 1", {"D99209 1  "}, {{"r29", 1}}},
      {"the lab behind 99209 is its first slot's, whatever the type", {"P99209 2  ", "D99209 5  "}, {}},
      {"a lab of another slot", {"D99209    ", "DZ000  PN "}, {{"r34", 1}}},
      {"99401 with a counselling lab", {"D99401 PRO"}, {}},
      {"99401 without one", {"D99401    "}, {{"r38", 1}}},
      {"99404 with a counselling lab", {"D99404 PRO"}, {{"r39", 1}, {"r40", 1}}},
      {"either of two codes counts once", {"D55700 A  ", "D55705 A  ", "DD061     "}, {{"r45", 1}, {"r50", 1}}},
      {"a type-D text wants type D", {"PN870     ", "RE669  IMC"}, {}},
      {"99344 alone in slot 1", {"D99344    "}, {}},
      {"... beside a further slot", {"D99344    ", "DZ000     "}, {{"r64", 1}}},
      {"... beside 99401 in slot 2", {"D99344    ", "D99401    "}, {{"r38", 1}}},
      {"99401 in slot 1, 99344 after it", {"D99401    ", "D99344    "}, {{"r38", 1}}},
      {"99344 after slot 1 and another code first", {"DZ000     ", "D99344    "}, {{"r64", 1}}},
      {"99344 after slot 1 and 99344 first too", {"D99344    ", "D99344    "}, {{"r64", 1}}},
  };
  // The whole map of nonzero rows is compared, so a row that counts without being listed fails as
  // well.
  for (const auto& c : cases) EXPECT_EQ(counted(c.slots), c.rows) << c.what;
}

class OlderAdultTest : public LifeStageReportTest {
 protected:
  void SetUp() override {
    LifeStageReportTest::SetUp();
    // The base may have skipped the test, and its return does not end this function.
    if (IsSkipped()) return;
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Reporte");
    sheet.set_text(19, 3, "TAMIZAJE DE VIOLENCIA FAMILIAR");
    // Row 20, column 8 is H20, where the run below expects 1; a report adding to the template's
    // number would leave 78.
    sheet.set_number(20, 8, 77);  // a counter cell: replaced
    install_template("Reporte_Adulto_Mayor_2016", model);
  }
};

// Men of 70 to 79 go to column H, men of 60 to 69 to F, and women from 80 to K.
TEST_F(OlderAdultTest, CountsEachRecordInItsBandAndSexColumn) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  // Of the three records aged 165, just the one with Z000 beside 99344 satisfies r64, so F97 must
  // hold 1. The three marked records repeat the code that feeds H20, so letting one through would
  // show in the counters.
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + "edad=175 sexo=M", {"DU140  VIF", "DZ654     ", "DR456     "}),
       rec(at + "edad=165 sexo=M", {"D99344    "}), rec(at + "edad=165 sexo=M", {"D99344    ", "DZ000     "}),
       rec(at + "edad=165 sexo=M", {"D99401    ", "D99344    "}),
       rec(at + "edad=185 sexo=F", {"D99209 12 "}),
       rec(at + "edad=175 sexo=X", {"DU140  VIF"}),  // of neither sex: nowhere
       rec(at + "edad=159 sexo=M", {"DU140  VIF"}),  // under 60: never read
       rec("cod_estab=000000001 fecha=2019-04-02 edad=175 sexo=M", {"DU140  VIF"})});  // outside the period
  r_adulto_mayor_fto(folder.session);

  EXPECT_EQ(folder.session.state.arch_xls, "Reporte_Adulto_Mayor_2016.XLTX");
  // front() refers into a temporary vector, so the listing is copied before that vector goes away.
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.name, "Reporte");
  EXPECT_EQ(sheet.value("D5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("D6"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("C19"), "s:'TAMIZAJE DE VIOLENCIA FAMILIAR'");
  // The first record gives r07, r11, r12 and r18, found in H20, H24, H25 and H32. The distance
  // from array row to sheet row grows from 13 to 14 on the way, because the blocks leave caption
  // rows between them.
  const std::map<std::string, std::string> cells = {
      {"H20", "n:1"}, {"H24", "n:1"}, {"H25", "n:1"}, {"H32", "n:1"}, {"H21", "n:0"}, {"I20", "n:0"},
      {"F97", "n:1"}, {"F58", "n:0"}, {"K51", "n:1"}, {"K48", "n:0"}, {"F12", "n:0"}, {"K97", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  // E20 and L20 lie just outside the six columns, F11 and F98 just outside the rows, and the
  // others on rows between blocks.
  for (const char* left : {"F11", "F16", "L20", "E20", "F19", "F96", "F98"}) EXPECT_EQ(sheet.value(left), "") << left;
}

TEST_F(OlderAdultTest, APeriodWithoutRecordsWritesZerosAndYearsBefore2012EndTheReport) {
  // Nothing of the period's records passes: one too young, one in another month.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 edad=159 sexo=M", {"DZ000     "}),
                              rec("cod_estab=000000001 fecha=2019-04-02 edad=165 sexo=M", {"DZ000     "})});
  r_adulto_mayor_fto(folder.session);
  const SheetListing sheet = written().front();
  size_t zeros = 0;
  // Walks the same map the report uses, over columns F to K, and adds 1 for each cell that holds a
  // written zero; a blank cell adds nothing, so 384 needs every counter to be written.
  for (const oa::RowBlock& b : oa::row_map())
    for (uint32_t r = b.first; r <= b.last; ++r)
      for (char c = 'F'; c <= 'K'; ++c)
        zeros += sheet.value(std::string(1, c) + std::to_string(b.sheet_row + r - b.first)) == "n:0";
  EXPECT_EQ(zeros, 384u);
  EXPECT_EQ(sheet.value("D5"), "s:'01-31 MARZO 2019'");

  expect_unavailable(2011, r_adulto_mayor_fto);
}

}  // namespace
}  // namespace vok::talvero::testing
