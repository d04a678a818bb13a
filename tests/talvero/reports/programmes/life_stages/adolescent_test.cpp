// The adolescent report: its rule table and lists, its cell map, the rows through the rule
// test runner, and the report end to end into a copy of the template, read back by an
// independent reader.

#include "talvero/reports/programmes/life_stages/r_adolescente.h"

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
namespace ad = adolescent;

// Turns a 1-based column number and a sheet row into a cell name, so (11, 108) gives "K108". One
// letter is all it can build, so it holds for columns 1 to 26 only.
std::string cell_name(uint32_t column, uint32_t row) { return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row); }

TEST(AdolescentRules, TheListsHoldTheirTextsAndNoCellIsWrittenTwice) {
  // A list of another size does not load.
  std::string table(r_adolescente_rules());
  // The declared size is looked up first, so the resized texts below are known to differ from a
  // declaration that loads.
  const size_t at = table.find("%list list_a 18:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NO_THROW(RuleTable::parse("r_adolescente.rules", table));
  // Each case starts from a fresh copy of the table and changes one declared size, leaving the
  // entries alone. For list_a, everything from "%list list_a" to its colon becomes "%list list_a
  // 17:", so the declaration and the entries no longer agree and the parse has to throw.
  for (const char* resized : {"%list list_a 17:", "%list list_b 12:", "%list excluded_labs 11:"}) {
    std::string wrong = table;
    const std::string name = std::string(resized).substr(0, std::string(resized).rfind(' '));
    // The added space ends the name, so a longer list name that begins the same way isn't taken
    // for this one.
    const size_t list = wrong.find(name + " ");
    ASSERT_NE(list, std::string::npos) << name;
    wrong.replace(list, wrong.find(':', list) + 1 - list, resized);
    EXPECT_THROW(RuleTable::parse("r_adolescente.rules", wrong), RuleTableError) << resized;
  }

  // Every array row but 15 has a block, each cell of the sheet is written once.
  std::set<uint32_t> rows;
  std::set<std::string> cells;
  for (const ad::RowBlock& b : ad::row_map())
    for (uint32_t r = b.first; r <= b.last; ++r) {
      // insert reports false for a row already present, which is how two overlapping blocks show
      // up.
      EXPECT_TRUE(rows.insert(r).second) << r;
      // A 0 in a block's columns stands for no cell, so it is passed over.
      for (uint32_t column : b.columns)
        if (column != 0) {
          // A block's rows are consecutive on the sheet: row b.first lands on b.sheet_row, the
          // next one a line lower, and so on. The set spans all blocks, so a clash between two of
          // them is caught too.
          EXPECT_TRUE(cells.insert(cell_name(column, b.sheet_row + r - b.first)).second) << r;
        }
    }
  // The rows in the set are distinct, so this count together with the missing 15 shows that one
  // row is left out and which one it is.
  EXPECT_EQ(rows.size(), ad::kRows - 1);
  EXPECT_FALSE(rows.contains(15));
  for (const char* shared : {"F153", "K153", "G155", "L155", "J161", "D161", "E162", "J162"})
    EXPECT_TRUE(cells.contains(shared)) << shared;
}

// Runs the whole rule table over one record per case and compares all totals that aren't 0. A case
// therefore also fails when a rule it doesn't name counts something, and {} means that nothing may
// count.
TEST(AdolescentRules, EachRowCountsWhatItsConditionHolds) {
  const struct {
    const char* what;
    // A slot is ten characters: one for the type, six for the code and three for the lab, both
    // padded with spaces. "DU1252 10 " is type D, code U1252, lab 10.
    std::vector<std::string> slots;
    RuleTotals rows;
    // Cases that stop before this member take the defaults here and below. One that needs another
    // period has to spell out its fields as well, because the initializers go by position.
    std::string fields = "edad=110";
    int period_end = 201903;
  } cases[] = {
      {"a short text takes every code that begins with it", {"DB7021    ", "PB70      "}, {{"b010", 1}}},
      {"list A with E86", {"DA059     ", "DE86      "}, {{"b013", 1}, {"b014", 1}}},
      {"list B alone has A099 beside R571", {"DA099     ", "DR571     "}, {{"b013", 1}}},
      {"two slots of one code add once", {"DZ000     ", "DZ7251    ", "DZ000     ", "DZ7251    "}, {{"b016", 1}}},
      {"haemoglobin of a pregnant girl", {"DZ012  1  ", "DZ3591 G  "}, {{"b058", 1}, {"b059", 1}}, "edad=115 sexo=F"},
      {"... not of a boy", {"DZ012  1  ", "DZ3591 G  "}, {{"b058", 1}}, "edad=115 sexo=M"},
      {"row 61 in 2012", {"DD1120 1  "}, {{"b061", 1}}, "edad=112", 201212},
      {"row 61 after 2012", {"DD1120 1  "}, {}, "edad=112", 201303},
      {"... takes D1110", {"DD1110 1  "}, {{"b061", 1}}, "edad=112", 201303},
      {"U516 in either", {"DU516  1  "}, {{"b061", 1}}, "edad=112", 201212},
      {"a code-first text of any type", {"PZ003  1  ", "RU169  TA "}, {{"b076", 1}, {"b082", 1}}},
      {"99401 with lab 12", {"D99401 12 "}, {{"b085", 1}}},
      {"99401 with an excluded lab elsewhere", {"D99401 1  ", "DZ000  PRO"}, {}},
      {"the lab behind U130 is its first slot's", {"PU130  5  ", "DU130  1  "}, {{"b090", 1}, {"b092", 1}}},
      {"U1252 session 10", {"DU1252 10 "}, {{"e137", 1}}},
      {"U1252 and a lab TA elsewhere", {"DU1252    ", "DZ000  TA "}, {{"e137", 1}}},
      {"both tests of row 137", {"DU1252 10 ", "DZ000  TA "}, {{"e137", 2}}},
      {"TA on U1252 itself", {"DU1252 TA "}, {{"e137", 1}}},
      {"session 4", {"DU1252 4  "}, {{"e131", 1}}},
      {"an activity sheet: records and participants",
       {"DU753  25 ", "DU0034    "}, {{"a(121,1)", 1}, {"a(121,2)", 25}}, "edad=110 fichafam=APP108001"},
      {"APP93 on five characters", {"DU753  7  ", "DU0034    "}, {{"a(122,1)", 1}, {"a(122,2)", 7}},
       "edad=110 fichafam=APP931234"},
      {"a lab that is no number adds no participants", {"DC0010 AB ", "DU0034    "}, {{"a(126,1)", 1}}},
      {"row 109 adds 1 to both", {"DZ000  30 ", "DC0008    "}, {{"a(109,1)", 1}, {"a(109,2)", 1}},
       "edad=110 fichafam=APP141000"},
      {"row 115: its columns 2 and 3", {"DC0009 12 ", "DU0066 FF "}, {{"a(115,2)", 1}, {"a(115,3)", 12}},
       "edad=110 fichafam=APP146000"},
      {"U1258 with lab 4 in slot 1", {"DU1258 4  "}, {{"a(117,1)", 1}}},
      {"... at 115, outside its ages", {"DU1258 4  "}, {}, "edad=115"},
  };
  for (const auto& c : cases) {
    // The period is in yyyymm and runs from January of the same year: 201903 / 100 * 100 + 1 is
    // 201901, the integer division dropping the month.
    const RuleContext period{.period_start = c.period_end / 100 * 100 + 1, .period_end = c.period_end};
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_adolescente_rules(), {rec(c.fields, c.slots)}, period)), c.rows)
        << c.what;
  }
}

class AdolescentTest : public LifeStageReportTest {
 protected:
  void SetUp() override {
    LifeStageReportTest::SetUp();
    // A skip in the base SetUp only leaves that function, so without this check the lines below
    // would still run.
    if (IsSkipped()) return;
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Hoja1");
    // Text at row 10, column 1 is A10. With the number in I159 it lets the end-to-end test see
    // that cells of the template which the report doesn't write keep their content.
    sheet.set_text(10, 1, "Artropatías");
    sheet.set_number(159, 9, 77);  // row 115's column 1: never written
    install_template("Reporte_Adolescente_2015", model);
  }
};

TEST_F(AdolescentTest, BracketEarlyAndActivityRowsGoToTheirColumns) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  // One table holds records that count and records that must not, so a cell that is too high
  // points to a missing age or period check.
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + "edad=108", {"DU100     "}), rec(at + "edad=108", {"DM400     "}),
       rec(at + "edad=115", {"DM400     "}), rec(at + "edad=118", {"DM400     "}),
       rec(at + "edad=110", {"DU1252 10 ", "DZ000  TA "}),
       rec(at + "edad=110 fichafam=APP146000", {"DC0009 12 ", "DU0066 FF "}),
       rec(at + "edad=120", {"DM400     "}),  // outside the ages
       rec("cod_estab=000000001 fecha=2019-04-02 edad=115", {"DM400     "})});  // outside the period
  r_adolescente(folder.session);

  EXPECT_EQ(folder.session.state.arch_xls, "Reporte_Adolescente_2015.XLTX");
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.name, "Hoja1");
  EXPECT_EQ(sheet.value("D5"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("H5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("K173"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(sheet.value("A10"), "s:'Artropatías'");
  // "n:0" is a zero the report wrote, "" a cell with nothing in it, and the two aren't
  // interchangeable here. K159 and L159 come from the APP146000 record: 1 for the record and 12
  // from the lab of its C0009 slot, while I159 still has the template's 77.
  const std::map<std::string, std::string> cells = {
      {"I10", "n:0"}, {"J10", "n:2"}, {"K10", "n:1"},   // 108 nowhere, 115 in J and K, 118 in J
      {"K108", "n:1"}, {"L108", "n:0"}, {"K119", "n:2"}, {"K110", "n:0"}, {"K118", "n:0"},
      {"K159", "n:1"}, {"L159", "n:12"}, {"I159", "n:77"},
      {"I11", "n:0"}, {"L149", ""}, {"K149", "n:0"}, {"E170", ""}, {"H170", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
}

// The table does have a record in the period, but its age of 107 is one that no row takes, so the
// report runs over data and still has nothing to count.
TEST_F(AdolescentTest, APeriodWithoutRecordsWritesZerosAndYearsBefore2012EndTheReport) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 edad=107", {"DM400     "})});
  r_adolescente(folder.session);
  const SheetListing sheet = written().front();
  size_t zeros = 0, cells = 0;
  for (const ad::RowBlock& b : ad::row_map())
    for (uint32_t r = b.first; r <= b.last; ++r)
      for (uint32_t column : b.columns)
        if (column != 0) {
          // Counts the mapped cells next to those that read zero. A cell left blank raises only
          // this counter, so the two totals agree only if a zero was written in each one.
          ++cells;
          zeros += sheet.value(cell_name(column, b.sheet_row + r - b.first)) == "n:0";
        }
  EXPECT_EQ(zeros, cells);
  EXPECT_EQ(sheet.value("H5"), "s:'01-31 MARZO 2019'");

  expect_unavailable(2011, r_adolescente);
}

}  // namespace
}  // namespace vok::talvero::testing
