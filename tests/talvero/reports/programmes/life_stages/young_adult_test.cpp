// The young-adult report: its rule table and lists, its rows through the rule test runner,
// and the report end to end into a copy of the template, read back by an independent reader.

#include "talvero/reports/programmes/life_stages/r_joven_fto.h"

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
namespace ya = young_adult;

// A list header states how many texts follow, and the parser must refuse a table whose number does
// not agree. That guards against a text lost or added by accident when the lists are edited.
TEST(YoungAdultRules, TheListsHoldTheirTextsAndEveryRowHasItsBlock) {
  const std::string table(r_joven_fto_rules());
  EXPECT_NO_THROW(RuleTable::parse("r_joven_fto.rules", table));
  // The number is changed up for two lists and down for the third, so too few and too many texts
  // are both tried.
  for (const auto& [list, resized] : {std::pair{"%list list_p 7:", "%list list_p 8:"}, {"%list list_v 7:", "%list list_v 6:"},
                                      {"%list excluded_labs 12:", "%list excluded_labs 13:"}}) {
    // Each round starts from a fresh copy, so exactly one header is wrong at a time.
    std::string wrong = table;
    const size_t at = wrong.find(list);
    // This has to be fatal: replace() with npos as its position would throw an unrelated error.
    ASSERT_NE(at, std::string::npos) << list;
    wrong.replace(at, std::string(list).size(), resized);
    EXPECT_THROW(RuleTable::parse("r_joven_fto.rules", wrong), RuleTableError) << resized;
  }
  // Array rows and sheet rows are kept apart, since two blocks could have distinct array rows and
  // still land on the same sheet row.
  std::set<uint32_t> rows, sheet_rows;
  for (const ya::RowBlock& b : ya::row_map())
    for (uint32_t r = b.first; r <= b.last; ++r) {
      EXPECT_TRUE(rows.insert(r).second) << r;
      EXPECT_TRUE(sheet_rows.insert(b.sheet_row + r - b.first).second) << r;
    }
  EXPECT_EQ(rows.size(), ya::kRows);
}

// Some rows read beyond the matching slot: Z305 in slot 2 counts in j(45,2) and adds the lab of
// slot 3, 30, to j(46,2); in slot 6 there is no next slot, so just the count remains. In row 59
// the first column wants a lab that begins with 1 and the second a number above 1, so lab 10
// counts in both, 1 in the first and 2 in the second.
TEST(YoungAdultRules, EachRowCountsWhatItsConditionHolds) {
  const struct {
    const char* what;
    std::vector<std::string> slots;
    RuleTotals rows;
    // Cases that leave this out run as a record of 20 years with no sex given.
    std::string fields = "edad=120";
  } cases[] = {
      {"a pair: the count and the next slot's lab", {"DZ000     ", "DZ305  1  ", "DZ000  30 "},
       {{"j(45,2)", 1}, {"j(46,2)", 30}}},
      {"... nothing after slot 6", {"DZ000     ", "DZ000     ", "DZ000     ", "DZ000     ", "DZ000     ", "DZ305  1  "},
       {{"j(45,2)", 1}}},
      {"row 59: lab 1", {"DZ302  1  "}, {{"j(59,1)", 1}}, "edad=120 sexo=F"},
      {"row 59: lab 10 begins with 1 and is above 1", {"DZ302  10 "}, {{"j(59,1)", 1}, {"j(59,2)", 1}}, "edad=120 sexo=F"},
      {"row 59: lab 2", {"DZ302  2  "}, {{"j(59,2)", 1}}, "edad=120 sexo=F"},
      {"row 60 for men", {"DZ302  10 "}, {{"j(60,1)", 1}, {"j(60,2)", 1}}, "edad=120 sexo=M"},
      {"rows 71 and 89 carry one test", {"DZ720     "}, {{"j(71,1)", 1}, {"j(89,1)", 1}}},
      {"obesity by IMC is obesity", {"DE669  IMC"}, {{"j(4,1)", 1}, {"j(104,1)", 1}}},
      {"U130 with lab 12", {"DU130  12 "}, {{"j(30,1)", 1}}},
      {"U130 with lab TA", {"DU130  TA "}, {}},
      {"row 37: a Z3591 of lab 6 stands first", {"DZ3591 6  ", "DZ000  TA "}, {{"j(36,1)", 1}, {"j(37,1)", 1}}},
      {"row 37: a Z359x of lab 2", {"DZ3592 2  ", "DZ000  TA ", "DZ000  8  "}, {}},
      {"row 37: a Z349x of lab 6", {"DZ3492 6  ", "DZ000  TA "}, {{"j(36,1)", 1}, {"j(37,1)", 1}}},
      {"tetanus of a man", {"DZ2781 1  "}, {}, "edad=120 sexo=M"},
      {"tetanus of a woman", {"DZ2781 1  "}, {{"j(76,1)", 1}}, "edad=120 sexo=F"},
      {"tetanus of a pregnant woman", {"DZ2781 D1 ", "DZ3591 G  "}, {{"j(79,1)", 1}}, "edad=120 sexo=F"},
      {"counselling with an excluded lab", {"D99401 TA ", "DZ000  CU "}, {}},
      {"haemoglobin without G", {"DD0150 2  "}, {{"j(13,1)", 1}}},
      {"a short text", {"DF1234    "}, {{"j(88,1)", 1}, {"j(99,1)", 1}}},
  };
  // Comparing the full set of nonzero cells also catches a rule that counts where it should not.
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_joven_fto_rules(), {rec(c.fields, c.slots)})), c.rows) << c.what;
}

class YoungAdultTest : public LifeStageReportTest {
 protected:
  void SetUp() override {
    LifeStageReportTest::SetUp();
    // Without this check the rest would run even after the base had skipped the test.
    if (IsSkipped()) return;
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Hoja1");
    // B11 holds a caption that the report must leave as it is.
    sheet.set_text(11, 2, "Tamizaje de salud ocular");
    install_template("305_Reporte_Joven_2015", model);
  }
};

TEST_F(YoungAdultTest, CountsTheRecordsOfItsAgesIntoColumnsEAndF) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  // Ages 118 and 129 are the two ends of the range and count; 117 and 130 lie just outside. The
  // three Z720 records differ in age alone, so E95 and E119 must show 1, not 3.
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + "edad=120", {"DZ000     ", "DZ305  1  ", "DZ000  30 "}),
       rec(at + "edad=129 sexo=F", {"DZ302  1  "}), rec(at + "edad=118", {"DZ720     "}),
       rec(at + "edad=117", {"DZ720     "}), rec(at + "edad=130", {"DZ720     "})});  // outside the ages
  r_joven_fto(folder.session);

  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.name, "Hoja1");
  EXPECT_EQ(sheet.value("C5"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("C6"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("N137"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(sheet.value("B11"), "s:'Tamizaje de salud ocular'");
  // Array columns 1 and 2 are sheet columns E and F, and j(45,2) and j(46,2) land in F67 and F68.
  // Some rows have one counter only: E95 is filled while F95 stays blank. E14, F66 and E135 lie
  // outside the map.
  const std::map<std::string, std::string> cells = {
      {"F67", "n:1"}, {"F68", "n:30"}, {"E67", "n:0"}, {"E81", "n:1"}, {"F81", "n:0"},
      {"E95", "n:1"}, {"E119", "n:1"}, {"E11", "n:0"}, {"E134", "n:0"}, {"F86", "n:0"},
      {"F66", ""}, {"F87", ""}, {"F95", ""}, {"E14", ""}, {"E135", ""},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;

  expect_unavailable(2011, r_joven_fto);
}

}  // namespace
}  // namespace vok::talvero::testing
