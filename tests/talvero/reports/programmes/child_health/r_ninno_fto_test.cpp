// The child-health format end to end, era by era: the template chosen by the period end,
// the records of a year table counted into its cells, the format-301 tally to 2014, read
// back by an independent reader.

#include "talvero/reports/programmes/child_health/r_ninno_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Writes a template and the year tables into a temporary folder, runs the whole report there and
// reads the resulting workbook back. A test first calls write_template, period and year_tables, in
// whatever order, and then r_ninno_fto, which finds all it needs through the folder's session. The
// tests then look at the status texts, the template name left in the session and the cells of the
// first sheet. Leaving out a template or a table is how the failing paths are reached.
class ChildHealthTest : public ReportTest {
 protected:
  // A template with its sheet "Reporte1" and a caption of its own in A1 and D148.
  void write_template(const std::string& file) {
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Reporte1");
    // These two texts let a test tell that the report filled the template and did not start from
    // an empty sheet, and D148 also shows that cells near the counted ones are left alone.
    sheet.set_text(1, 1, "FORMATO DEL NIÑO");
    sheet.set_text(148, 4, "plantilla");
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / file, model);
  }
  // The last day is fixed at 28 so that the date exists in every month; records placed after the
  // 28th would fall outside the period.
  void period(int year, int from_month = 1, int to_month = 12) {
    folder.set_period(dbf::Date::from_ymd(year, from_month, 1), dbf::Date::from_ymd(year, to_month, 28));
  }
  // Both tables are written even when no lines are given, because a missing "for" table ends the
  // report up to 2014 before it makes a workbook.
  void year_tables(int year, const std::vector<fixtures::Line>& care, const std::vector<fixtures::Line>& cells = {}) {
    std::filesystem::create_directories(folder.year_folder(year));
    fixtures::write_year_table(folder.year_folder(year), "vok", year, care);
    fixtures::write_year_table(folder.year_folder(year), "for", year, cells);
  }
};

TEST_F(ChildHealthTest, TheTemplateFollowsTheYearOfThePeriodEnd) {
  // All three templates are present throughout, so the choice can depend on nothing but the year.
  for (const char* t : {"301_Reporte_Niño.XLTX", "Reporte_Niño_2016.XLTX", "Reporte_Niño_2018.XLTX"}) write_template(t);
  // The edges are 2014 to 2015 and 2017 to 2018; 2024 shows that the last template has no end year
  // among those tried.
  const struct {
    int year;
    const char* file;
  } cases[] = {{2015, "Reporte_Niño_2016.XLTX"}, {2016, "Reporte_Niño_2016.XLTX"}, {2017, "Reporte_Niño_2016.XLTX"},
               {2012, "301_Reporte_Niño.XLTX"},   {2014, "301_Reporte_Niño.XLTX"},   {2018, "Reporte_Niño_2018.XLTX"},
               {2024, "Reporte_Niño_2018.XLTX"}};
  for (const auto& c : cases) {
    year_tables(c.year, {});
    period(c.year);
    // The check below reads the first status, and without clearing it would read the one left by
    // the first year of the loop.
    folder.ui.statuses.clear();
    r_ninno_fto(folder.session);
    EXPECT_EQ(folder.session.state.arch_xls, c.file) << c.year;
    EXPECT_EQ(folder.ui.statuses.front(), "Procesando ...") << c.year;  // no missing-file text
    EXPECT_EQ(written().front().name, "Reporte1") << c.year;
  }
}

// Neither template nor table is written, so a lookup made before the check would add a text of its
// own to the statuses. The period is under a month long: what counts is the change of year, not
// the length.
TEST_F(ChildHealthTest, APeriodAcrossTwoYearsIsRefusedBeforeAnyLookup) {
  folder.set_period(dbf::Date::from_ymd(2017, 12, 15), dbf::Date::from_ymd(2018, 1, 10));
  r_ninno_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(ChildHealthTest, WithOnlyTheXltTheMissingXltxIsSaidOnce) {
  write_template("Reporte_Niño_2016.XLT");
  year_tables(2016, {});
  period(2016);
  r_ninno_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses.front(), "No existe el archivo Reporte_Niño_2016.XLTX");
  // Counting the text over all statuses catches a second message, which the check of the first
  // status alone would let through.
  EXPECT_EQ(std::count(folder.ui.statuses.begin(), folder.ui.statuses.end(), folder.ui.statuses.front()), 1);
  EXPECT_EQ(folder.ui.waits.front(), 10);
  // The session keeps the name of the .XLT that was found, not of the .XLTX that was missed, and
  // the report still produces its workbook.
  EXPECT_EQ(folder.session.state.arch_xls, "Reporte_Niño_2016.XLT");
  EXPECT_TRUE(std::filesystem::exists(out()));
}

TEST_F(ChildHealthTest, From2018TheCountsGoToTheirCells) {
  write_template("Reporte_Niño_2018.XLTX");
  // Only 1 to 28 March is in the period, so the April record with iron lab 4 is left out; counted,
  // it would make H93 2 instead of 1.
  period(2019, 3, 3);
  const std::string f = "cod_estab=000000001 fecha=2019-03-05 ";
  // Each record feeds known cells: iron lab 4 goes to n(49,4), which is H93, J180 at 3 years to
  // n(120,4), which is J228, and the births to F10 with their lab of 12. The births count here in
  // spite of the blank condition, which would keep a record out of the totals up to 2014.
  year_tables(2019, {rec(f + "edad=54", {"DZ298  4  "}), rec(f + "edad=52", {"DZ298  2  "}),
                     rec(f + "edad=103", {"DJ180     "}), rec(f + "edad=107", {"DJ180     "}),
                     rec(f + "fichafam=APP140 edad=0 establec=_", {"D99460 12 ", "DZ999  TVA"}),
                     rec(f + "edad=102", {"DA010     ", "DE86X     "}),
                     rec("cod_estab=000000001 fecha=2019-04-05 edad=54", {"DZ298  4  "})});  // outside the period
  r_ninno_fto(folder.session);
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.value("A1"), "s:'FORMATO DEL NIÑO'");
  EXPECT_EQ(sheet.value("M4"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("D4"), "s:'CS UNO'");
  // Zeros are part of the result: a mapped cell that nothing counted is written as 0, unlike a
  // cell outside the map, which stays empty.
  for (const auto& [cell, value] : std::map<std::string, std::string>{{"H93", "n:1"},  {"J228", "n:1"}, {"F10", "n:12"},
                                                                      {"F12", "n:1"},  {"H241", "n:1"}, {"H245", "n:1"},
                                                                      {"F92", "n:0"},  {"K228", "n:0"}, {"G223", "n:0"},
                                                                      {"O160", "n:0"}, {"Q105", "n:0"}})
    EXPECT_EQ(sheet.value(cell), value) << cell;
  EXPECT_EQ(sheet.value("G225"), "");  // no cell of ninno lies there
}

TEST_F(ChildHealthTest, From2015TheControlNumberIsThatOfZ001ItsOwnSlot) {
  write_template("Reporte_Niño_2016.XLTX");
  period(2016, 3, 3);
  const std::string f = "cod_estab=000000001 fecha=2016-03-05 ";
  // The third record has Z0017 with lab IA ahead of Z001 with lab 5. It must land in H52, the
  // place of n(30,5), so the lab is taken from the item's own slot and not from the first one.
  year_tables(2016, {rec(f + "edad=10", {"DZ001  2  "}), rec(f + "edad=103", {"DZ001  2  "}),
                     rec(f + "edad=103", {"DZ0017 IA ", "DZ001  5  "})});
  r_ninno_fto(folder.session);
  const SheetListing sheet = written().front();
  // The caption does not follow the dates given to period(): the same text is expected for 2016,
  // 2019 and 2014.
  EXPECT_EQ(sheet.value("M4"), "s:'01-31 MARZO 2019'");
  for (const auto& [cell, value] :
       std::map<std::string, std::string>{{"E45", "n:1"}, {"E52", "n:1"}, {"H52", "n:1"}, {"P52", "n:0"}})
    EXPECT_EQ(sheet.value(cell), value) << cell;
}

TEST_F(ChildHealthTest, To2014AttendedAttentionsAndTheTallyOfGroup301) {
  write_template("301_Reporte_Niño.XLTX");
  period(2014, 3, 3);
  // Two prefixes for two tables: f starts the care records, which give attended and attentions,
  // and c starts the rule-cell records, which give the tally.
  const std::string f = "cod_estab=000000001 fecha=2014-03-05 ";
  const std::string c = "cod_estab=000000001 fecha=2014-03-06 ";
  year_tables(2014,
              {rec(f + "edad=28"), rec(f + "edad=29 establec=C"), rec(f + "edad=51 establec=R"), rec(f + "edad=62"),
               rec(f + "fichafam=APP140 edad=0"), rec(f + "edad=105 establec=_")},
              {rec(c + "repo_cod=30101 repo_row=1 repo_col=2 repo_valor=2"),
               rec(c + "repo_cod=301019 repo_row=1 repo_col=2 repo_valor=3"),  // the same key
               rec(c + "repo_cod=20501 repo_row=1 repo_col=2 repo_valor=5"),    // another group
               rec(c + "repo_cod=30118 repo_row=4 repo_col=3 repo_valor=7"),    // a key the map lacks
               rec(c + "repo_cod=30118 repo_row=1 repo_col=3 repo_valor=4"),
               rec("cod_estab=000000001 fecha=2014-04-06 repo_cod=30120 repo_row=1 repo_col=2")});  // outside
  r_ninno_fto(folder.session);
  const SheetListing sheet = written().front();
  // Ages 28 and 0 make 2 in D145 and J145. Age 29 with condition C and age 51 with R make 1
  // attended in D146 but 2 attentions in J146. Codes 30101 and 301019 share one key after the cut
  // to five characters, so F12 is 2 + 3 = 5. F148 stays empty because its key is not in the map.
  const std::map<std::string, std::string> expected = {
      {"D5", "s:'01-31 MARZO 2019'"}, {"D6", "s:'CS UNO'"},
      {"D145", "n:2"}, {"J145", "n:2"}, {"D146", "n:1"}, {"J146", "n:2"}, {"D150", "n:0"}, {"J150", "n:0"},
      {"F12", "n:5"}, {"F145", "n:4"}, {"F148", ""}, {"D148", "s:'plantilla'"}, {"F177", "n:0"}, {"Z73", "n:0"}};
  for (const auto& [cell, value] : expected) EXPECT_EQ(sheet.value(cell), value) << cell;
  // Counting the numeric cells, zeros included, finds a number written where none belongs, which
  // the list of expected cells cannot. The 10 are two totals for each of five age classes.
  size_t numbers = 0;
  for (const auto& [cell, value] : sheet.values) numbers += value.starts_with("n:");
  EXPECT_EQ(numbers, 419u + 10u);  // the map's keys and the attended and attentions cells

  // Without the rule-cell table the report ends with no workbook.
  std::filesystem::remove(out());
  // Only the rule-cell table is removed and the care table stays, so it is this one file whose
  // absence makes the year count as not imported.
  std::filesystem::remove(folder.year_folder(2014) / "for_2014.dbf");
  folder.ui.statuses.clear();
  r_ninno_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses.back(), "El Año 2014, no ha sido importado ni procesado");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
