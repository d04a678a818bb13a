// The oral-health results report on the template frame, end to end: a year table into a
// copy of the era's shipped template, read back by an independent reader.

#include "talvero/reports/programmes/oral_health/r_bucal_ppr.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/workbook/template_reader.h"
#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Turns a one-based row and column into an A1 name. Letters have no zero digit, so 1 is taken off
// before each division: column 26 gives "Z" and stops, and column 28 gives "B", then "A" in front,
// "AB". Column 0 would give no letters.
std::string a1(uint32_t row, uint32_t column) {
  std::string letters;
  for (uint32_t c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

// Runs the report on copies of the shipped templates, so that a test may rename or overwrite one
// without touching the program folder.
class OralHealthReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip in the base returns from the base alone; without this line the copying would go on
    // regardless.
    if (IsSkipped()) return;
    fs::create_directories(plantillas());
    // The number is part of the file name, not the only year served: 2013 uses the 2014 file and
    // 2019 the 2017 one.
    for (const char* era : {"2014", "2016", "2017"}) {
      const std::string name = fmt::format("209_Reporte_Bucal_Fto{}_PpR.XLT", era);
      fs::copy_file(fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas" / name, plantillas() / name);
    }
    // A recognisable text that the tests look for in each sheet's entity cell.
    folder.session.state._centinombre = "- - -";
  }

  fs::path plantillas() const { return folder.root() / "Plantillas"; }
  // A period within `year` (March), the year table holding `records`.
  void year_of(int year, const std::vector<fixtures::Line>& records) {
    // The period and the table's year are set together, because the report takes its records from
    // the table of the period's year.
    folder.set_period(dbf::Date::from_ymd(year, 3, 1), dbf::Date::from_ymd(year, 3, 31));
    fixtures::write_year_table(folder.year_folder(year), "vok", year, records);
  }
  // A record of establishment 000000001 on 5 March of `year`.
  static fixtures::Line record(int year, const std::string& fields, std::vector<std::string> slots) {
    // The 5th of March lies inside the period that year_of sets, so such a record passes the date
    // filter.
    return rec(fmt::format("cod_estab=000000001 fecha={}-03-05 {}", year, fields), std::move(slots));
  }
};

// The three blocks share one session and run in order; the renamed template of the second block
// stays renamed, which the third does not notice because it uses another file.
TEST_F(OralHealthReportTest, EachEraFillsItsTemplatesSheetsWithTheHeadingsAndCounts) {
  const std::string date = "s:'" + run_date_text(today()) + "'";
  {  // 2013: the first template and its one sheet, no word of availability
    // One record with the same code twice, labs 1 and 2, fills two neighbouring cells, H13 and
    // I13.
    year_of(2013, {record(2013, "edad=114", {"DD1310 1  ", "DD1310 2  "})});
    r_bucal_ppr(folder.session);
    // The first status is already the progress message, so nothing was reported before the work
    // began.
    EXPECT_EQ(folder.ui.statuses.front(), "Procesando ...");
    EXPECT_EQ(folder.session.state.arch_xls, "209_Reporte_Bucal_Fto2014_PpR.XLT");
    const std::vector<SheetListing> sheets = written();
    ASSERT_EQ(sheet_names(sheets), std::vector<std::string>{"Hoja1"});
    const SheetListing& s = sheets[0];
    EXPECT_EQ(s.value("H13"), "n:1");
    EXPECT_EQ(s.value("I13"), "n:1");
    EXPECT_EQ(s.value("G3"), "s:'" + folder.session.state._cperiodo + "'");
    EXPECT_EQ(s.value("G4"), "s:'- - -'");
    EXPECT_EQ(s.value("E80"), date);
    EXPECT_EQ(s.value("J9"), "s:'Gestantes:'");  // the template's, between the two runs of row 1
    EXPECT_EQ(s.value("A1"), "s:'REPORTE DE AVANCE DE METAS FÍSICAS - PpR - SALUD BUCAL'");
    // The page setup has to come through from the template: orientation, scale and the repeated
    // title rows and column.
    EXPECT_NE(s.page.find("orientation=landscape scale=60 titles=$1:$5 titlecolumns=$A:$A"), std::string::npos)
        << s.page;
  }
  {  // 2016 with the second candidate only: both sheets
    // Statuses pile up over the runs, so they are cleared for front() to mean this run's first
    // message.
    folder.ui.statuses.clear();
    // With the XLT name gone the report must say so, then go on with the XLTX name.
    fs::rename(plantillas() / "209_Reporte_Bucal_Fto2016_PpR.XLT", plantillas() / "209_Reporte_Bucal_Fto2016_PpR.XLTX");
    // The single record has to count on both sheets, in I16 of the first and H15 of the second.
    year_of(2016, {record(2016, "edad=104 cod_servsa=302305", {"DD0120 1  "})});
    r_bucal_ppr(folder.session);
    EXPECT_EQ(folder.ui.statuses.front(), "No existe el archivo 209_Reporte_Bucal_Fto2016_PpR.XLT");
    EXPECT_EQ(folder.session.state.arch_xls, "209_Reporte_Bucal_Fto2016_PpR.XLTX");
    const std::vector<SheetListing> sheets = written();
    ASSERT_EQ(sheet_names(sheets), (std::vector<std::string>{"VOK-SBUCAL", "VOK-PSE"}));
    EXPECT_EQ(sheets[0].value("I16"), "n:1");  // row 3, the band of 3-5 years
    EXPECT_EQ(sheets[0].value("G79"), date);
    EXPECT_EQ(sheets[1].value("H15"), "n:1");
    for (const SheetListing& s : sheets) EXPECT_EQ(s.value("J4"), "s:'- - -'") << s.name;
    // The second sheet has no run date, so the cell that holds it on the first stays blank here.
    EXPECT_EQ(sheets[1].value("G79"), "");
  }
  {  // 2019: the 2017 template
    folder.ui.statuses.clear();
    // A group activity: the record counts once in G66 and its lab, 25, goes to H66 as
    // participants.
    year_of(2019, {record(2019, "fichafam=APP144", {"DC0009 25 ", "DU0004    "})});
    r_bucal_ppr(folder.session);
    EXPECT_EQ(folder.session.state.arch_xls, "209_Reporte_Bucal_Fto2017_PpR.XLT");
    const std::vector<SheetListing> sheets = written();
    ASSERT_EQ(sheet_names(sheets), std::vector<std::string>{"VOK-SBUCAL"});
    EXPECT_EQ(sheets[0].value("G66"), "n:1");
    EXPECT_EQ(sheets[0].value("H66"), "n:25");
    EXPECT_EQ(sheets[0].value("J5"), "s:'" + folder.session.state._cperiodo + "'");
    EXPECT_EQ(sheets[0].value("I80"), date);
  }
}

// One year is taken for each of the three layouts.
TEST_F(OralHealthReportTest, WithoutRecordsEveryMappedCellIsZero) {
  for (const int year : {2015, 2016, 2018}) {
    // The record has a code that counts in other tests, but its date in May is outside the March
    // period, so a nonzero cell would point to the date filter.
    year_of(year, {rec(fmt::format("cod_estab=000000001 fecha={}-05-05", year), {"DD1310 1  "})});
    r_bucal_ppr(folder.session);
    const std::vector<SheetListing> sheets = written();
    const auto layout = bucal_sheets(bucal_era(year));
    // Fatal, because the loop below indexes sheets by the layout's positions.
    ASSERT_EQ(sheets.size(), layout.size()) << year;
    for (size_t s = 0; s < layout.size(); ++s) {
      EXPECT_EQ(sheets[s].value(a1(layout[s].entity.row, layout[s].entity.column)), "s:'- - -'") << year;
      // Walks the cells through the layout's own mapping, so a cell added there is checked here
      // without further change.
      for_each_mapped_cell(layout[s], [&](BucalArray, uint32_t, uint32_t, SheetCell to) {
        EXPECT_EQ(sheets[s].value(a1(to.row, to.column)), "n:0") << year << " " << layout[s].name << " " << a1(to.row, to.column);
      });
    }
  }
}

TEST_F(OralHealthReportTest, APeriodAcrossYearsOrATemplateWithoutItsSheetMakesNoWorkbook) {
  // December to January touches two year tables, which the report refuses before it writes
  // anything.
  folder.set_period(dbf::Date::from_ymd(2016, 12, 1), dbf::Date::from_ymd(2017, 1, 31));
  r_bucal_ppr(folder.session);
  // The whole list is compared, so the refusal must be the one message shown.
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_FALSE(fs::exists(out()));

  folder.ui.statuses.clear();
  // A template with the first of the two sheets replaces the shipped copy, so opening it works and
  // the lookup of the second sheet is what ends the run.
  workbook::Workbook model;
  model.add_sheet("VOK-SBUCAL");
  workbook::write_xlsx(plantillas() / "209_Reporte_Bucal_Fto2016_PpR.XLT", model);
  year_of(2016, {});
  r_bucal_ppr(folder.session);
  EXPECT_EQ(folder.ui.statuses.back(), "La plantilla 209_Reporte_Bucal_Fto2016_PpR.XLT no tiene la hoja VOK-PSE");
  // The session is marked as ended early and no partly filled workbook is left behind.
  EXPECT_TRUE(folder.session.ended_early);
  EXPECT_FALSE(fs::exists(out()));
}

// The shipped templates hold the sheets of their layouts, in order, with the age bands as
// captions and nothing in the cells the report writes.
TEST(OralHealthTemplates, LeaveTheReportsCellsEmptyAndCaptionTheirBands) {
  const struct {
    BucalEra era;
    const char* band;  // the caption of the era's last band
    const char* first_band;
  } eras[] = {{BucalEra::Before2016, "60 años a más", "< 12 años"},
              {BucalEra::Year2016, "60 años a más", "< 3 años"},
              {BucalEra::From2017, "60 años a más", "0-6 meses"}};
  for (const auto& e : eras) {
    // bucal_template gives the name without its extension, so that is added here.
    const fs::path file =
        fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas" / (std::string(bucal_template(e.era)) + ".XLT");
    const workbook::Workbook book = workbook::read_workbook(file);
    const auto layout = bucal_sheets(e.era);
    ASSERT_EQ(book.sheet_count(), layout.size()) << file;
    for (size_t s = 0; s < layout.size(); ++s) {
      // Sheets are numbered from 1 in the workbook and from 0 in the layout.
      const workbook::Sheet& sheet = book.sheet(s + 1);
      EXPECT_EQ(sheet.name(), layout[s].name);
      EXPECT_TRUE(sheet.page_setup()) << layout[s].name;
      std::vector<SheetCell> cells = {layout[s].period, layout[s].entity, layout[s].criteria};
      // The run date is optional in a layout; dereferencing it without this check would be invalid
      // for a sheet that has none.
      if (layout[s].run_date) cells.push_back(*layout[s].run_date);
      for_each_mapped_cell(layout[s], [&](BucalArray, uint32_t, uint32_t, SheetCell to) { cells.push_back(to); });
      for (const SheetCell& c : cells)
        EXPECT_EQ(sheet.cell(c.row, c.column).kind, workbook::CellKind::empty) << layout[s].name << " " << a1(c.row, c.column);
    }
    // Captions are looked up by text, not by position, so one may move within the sheet without
    // failing the test. The first sheet alone is searched.
    std::set<std::string> texts;
    const workbook::Sheet& first = book.sheet(1);
    for (uint32_t r = 1; r <= first.last_row(); ++r)
      for (uint32_t c = 1; c <= first.last_column(); ++c) texts.insert(std::string(first.cell(r, c).text));
    for (const char* caption : {e.band, e.first_band, "1ra aplicación", "N° de participantes"})
      EXPECT_TRUE(texts.contains(caption)) << file << ": " << caption;
  }
}

}  // namespace
}  // namespace vok::talvero::testing
