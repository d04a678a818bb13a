// The disability report: its rules case by case through the rule test runner, its cell map,
// and the report end to end into a copy of its template.

#include "talvero/reports/programmes/life_stages/r_discapacidad.h"

#include <gtest/gtest.h>

#include "talvero/reports/template/template_frame.h"
#include "tests/talvero/reports/programmes/life_stages/block_report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
namespace ls = life_stages;
using fixtures::rec;
using fixtures::RuleTotals;

// The layout is looked up by year, and 2015 is the first year that has one: 2014 gives null, which
// is how a year without a report is told apart.
TEST(DisabilityLayout, EachBlockLandsWhereItsShiftPutsItAndNoCellIsWrittenTwice) {
  // ASSERT rather than EXPECT, because the next line dereferences the pointer and a null would
  // crash the whole test program.
  ASSERT_NE(ls::disability_layout(2015), nullptr);
  EXPECT_EQ(ls::layout_fault(*ls::disability_layout(2015)), std::nullopt);
  EXPECT_EQ(ls::disability_layout(2014), nullptr);
}

// Puts one record at a time through the rules and compares the complete map of totals, so a cell
// counted by mistake fails a case just as a missing one does. An empty map means that the record
// counts nowhere.
TEST(DisabilityRules, EachRowCountsWhatItsConditionHolds) {
  // The counter names as the rules spell them; d + "(9,4)" becomes "discapacidad_act(9,4)", that
  // is row 9, column 4.
  const std::string d = "discapacidad_act", p = "preventivo_act";
  // A slot is ten characters: a type letter, a code padded to six and a lab value padded to three.
  // "DU124  8  " is type D, code U124, lab 8. The padding must be kept, or the lab shifts out of
  // its place.
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals cells;
  } cases[] = {
      // Two rehabilitation slots beside a condition of row 9, in any order; none at age 0.
      {"edad=140", {"DZ501     ", "D97113    ", "DI639     "}, {{d + "(9,4)", 2}}},
      {"edad=140", {"DI639     ", "R97113    ", "PZ501  1  "}, {{d + "(9,4)", 2}}},
      {"edad=0", {"DZ501     ", "D97113    ", "DI639     "}, {}},
      {"edad=140", {"DI639     "}, {}},
      // S24 stands in rows 2 and 6; the slot holding a rehabilitation code counts once.
      {"edad=115", {"DS241     ", "D97001    "}, {{d + "(2,2)", 1}, {d + "(6,2)", 1}}},
      // Code-first prefixes are sought where a code begins: P94 is no presumptive 94010, R47
      // no repeat 47xxx.
      {"edad=115", {"P94010    ", "D97001    "}, {}},
      {"edad=115", {"R47100    ", "D99344 2  "}, {}},
      {"edad=115", {"DP941     ", "D97001    "}, {{d + "(7,2)", 1}}},
      {"edad=120", {"DR470     ", "D99344 2  "}, {{d + "(26,3)", 1}}},
      // Rows 25-28 by the first 99344 slot's lab number.
      {"edad=120", {"DH913     ", "D99344 12 "}, {{d + "(28,3)", 1}}},
      {"edad=120", {"DH913     ", "D99344 A  "}, {}},
      {"edad=120", {"DH913     ", "D99344 1  ", "D99344 3  "}, {{d + "(25,3)", 1}}},
      {"edad=165", {"DZ0274    ", "DZ0275    "}, {{d + "(23,5)", 1}, {d + "(24,5)", 1}}},
      // Activity sheets, whatever the age.
      {"edad=0 fichafam=APP1000001", {"DU124  8  ", "DU0013 MR "}, {{d + "(1,1)", 1}, {d + "(1,2)", 8}}},
      {"fichafam=APP1380001", {"DU124  8  ", "DU0013 2  "}, {{d + "(29,3)", 1}, {d + "(29,4)", 8}}},
      {"fichafam=APP1000001", {"DU124  8  ", "DU0013 2  "}, {{p + "(2,3)", 1}, {p + "(2,4)", 8}}},
      {"fichafam=APP960001 ", {"DC7001 2  ", "DU0013    "}, {{p + "(9,2)", 1}}},
      {"fichafam=APP960001 ", {"DC7001 3  ", "DU0013    "}, {}},
      {"fichafam=APP9300001", {"DC7001 2  ", "DU0013 TS "}, {{p + "(14,6)", 1}}},
      {"fichafam=APP9300001", {"DC7003 1  ", "DU0013 TE "}, {{p + "(15,4)", 1}}},
      {"fichafam=APP1460001", {"DC0005 6  ", "DU0013 TP "}, {{p + "(13,3)", 1}, {p + "(13,4)", 6}}},
      {"fichafam=APP1000001", {"DU124  6  ", "DU0099    "}, {{p + "(16,9)", 1}, {p + "(16,10)", 6}}},
      {"edad=130", {"D99401 1  ", "DZ000  DIS"}, {{p + "(1,1)", 1}}},
      {"edad=130", {"D99401 2  ", "DZ000  DIS"}, {}},
  };
  // The failure message prints the first slot to tell apart cases with equal fields, so a new case
  // needs at least one slot.
  for (const auto& c : cases)
    EXPECT_EQ(counted(ls::disability_layout(2019)->rules, c.fields, c.slots), c.cells) << c.fields << " " << c.slots[0];
}

class DisabilityTest : public BlockReportTest {
 protected:
  // The base set-up comes first because the template goes into the folder it prepares. A skip
  // raised there returns from the base function alone, so it has to be asked for here before
  // anything is written.
  void SetUp() override {
    BlockReportTest::SetUp();
    if (!IsSkipped()) write_template("Discapacidad_2015.XLT", {"Discapacidad", "Preventivo"});
  }
};

// Follows two records from the year table to their cells. The first has two rehabilitation slots
// beside a row 9 condition, so discapacidad_act(9,4) is 2 and K26 shows 2; the second gives
// preventivo_act(9,2) = 1, shown in I41.
TEST_F(DisabilityTest, WritesHeadersPrintDatesAndEveryBlockCell) {
  folder.set_period(dbf::Date::from_ymd(2019, 3, 1), dbf::Date::from_ymd(2019, 3, 31));
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 edad=140", {"DZ501     ", "D97113    ", "DI639     "}),
       rec("cod_estab=000000001 fecha=2019-03-02 fichafam=APP960001", {"DC7001 2  ", "DU0013    "})});
  r_discapacidad(folder.session);
  const std::vector<SheetListing> book = written();
  // Stops here if a sheet is absent or out of order, since the checks below index the book by
  // position.
  ASSERT_EQ(sheet_names(book), (std::vector<std::string>{"Discapacidad", "Preventivo"}));
  const std::string date = "s:'" + run_date_text(today()) + "'";
  // "s:" marks text and "n:" a number. A counter without records is written as 0, while "" stands
  // for a cell the report leaves alone, so the two expectations are not interchangeable.
  expect_cells(book[0], {
      {"K6", "s:'01-31 MARZO 2019'"}, {"D6", "s:'CS UNO'"}, {"K71", date}, {"K26", "n:2"}, {"D14", "n:0"},
      {"L43", "n:0"}, {"J64", "n:0"}, {"K64", ""}, {"F14", ""}});
  EXPECT_NE(book[0].value("D8"), "");
  expect_cells(book[1], {
      {"N6", "s:'01-31 MARZO 2019'"}, {"F6", "s:'CS UNO'"}, {"L78", date}, {"I41", "n:1"}, {"H41", "n:0"},
      {"P72", "n:0"}, {"F8", ""}, {"Q72", ""}});
}

// The last year without a layout, with no year table prepared for it.
TEST_F(DisabilityTest, APeriodBefore2015IsRefused) {
  folder.set_period(dbf::Date::from_ymd(2014, 3, 1), dbf::Date::from_ymd(2014, 3, 31));
  r_discapacidad(folder.session);
  // The whole list is compared, so a second message would fail the test too.
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2014"});
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
