// The zoonosis report end to end: the 2014-2017 and the 2018 format into the shipped
// templates' copies, and the form report of group "401" before 2014.

#include "talvero/reports/programmes/communicable/r_zoonosis_rabia.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

class ZoonosisTest : public ReportTest {
 protected:
  // Both formats' templates are put in place, so the one a test ends up with is the choice of the
  // report and not of the files at hand.
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(folder.root() / "Plantillas");
    for (const char* name : {"401_Zoonosis_Fto2014_Rabia.XLTX", "401_Zoonosis_Fto2018_Rabia.XLTX"})
      fs::copy_file(ready() / "Plantillas" / name, folder.root() / "Plantillas" / name);
  }
  static fs::path ready() { return VOK_READY_PROGRAM_FOLDER; }

  // Runs the report for March of `year` over `records` of that year.
  std::vector<SheetListing> run(int year, const std::vector<std::string>& fields,
                                const std::vector<std::vector<std::string>>& slots) {
    // The order matters: period and year table must be ready before the report runs, and the
    // workbook can be read only afterwards.
    folder.set_period(dbf::Date::from_ymd(year, 3, 1), dbf::Date::from_ymd(year, 3, 31));
    std::vector<fixtures::Line> records;
    // fields[i] and slots[i] make one record, so slots must be at least as long as fields. Two
    // empty lists give a table without records.
    for (size_t i = 0; i < fields.size(); ++i)
      records.push_back(rec(fmt::format("cod_estab=000000001 fecha={}-03-02 {}", year, fields[i]), slots[i]));
    // The folder is made for whatever year is asked, before the table is written into it.
    fs::create_directories(folder.year_folder(year));
    fixtures::write_year_table(folder.year_folder(year), "vok", year, records);
    r_zoonosis_rabia(folder.session);
    return written();
  }
  // Returns a reference into book, so the book has to be kept in a variable while the sheet is in
  // use.
  static const SheetListing& sheet(const std::vector<SheetListing>& book, const std::string& name) {
    for (const SheetListing& s : book)
      if (s.name == name) return s;
    // An absent sheet ends the test here with its name, instead of handing back an empty sheet
    // whose blank cells could satisfy some checks.
    throw std::runtime_error("no sheet " + name);
  }
};

// Each entry belongs to the slots at the same position in kSlots; a person added here needs a row
// there. Both formats run over the same four, so the differing cells come from the formats.
const std::vector<std::string> kPersons = {
    "edad=120 sexo=M",                    // urban rabies, pregnancy lab
    "edad=0 sexo=' ' fichafam=AAA0412",   // an animal sheet, U6021 in slots 1 and 3
    "edad=105 sexo=F",                    // plague
    "edad=120 sexo=M nom_lote=ACT",       // a pre-exposure first dose of batch ACT
};
const std::vector<std::vector<std::string>> kSlots = {
    {"DA821     ", "DZ3A   G  "},
    {"DU6021 5  ", "DZ000     ", "DU6021 7  "},
    {"PA200     ", "DU262  RP ", "DZ3A   G  "},
    {"D90676 1  ", "DZ000  PRE"},
};

TEST_F(ZoonosisTest, The2014FormatWritesFiveSheetsAndTheHeadersOfTwo) {
  // 2016 is inside the span of the first format, so its template is taken although the 2018 one is
  // there as well.
  const std::vector<SheetListing> book = run(2016, kPersons, kSlots);
  EXPECT_EQ(folder.session.state.arch_xls, "401_Zoonosis_Fto2014_Rabia.XLTX");
  EXPECT_EQ(sheet_names(book), (std::vector<std::string>{"RABIA URB.", "RABIA SILV.", "RABIA PRE-EXPOSICION", "PESTE",
                                                         "PONZOÑOSOS"}));
  const SheetListing& urban = sheet(book, "RABIA URB.");
  EXPECT_EQ(urban.value("B6"), "s:'01-31 MARZO 2019'");  // the session's period text
  EXPECT_EQ(urban.value("B8"), "s:'CS UNO'");
  EXPECT_EQ(urban.value("H131"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(urban.value("F17"), "n:1");
  EXPECT_EQ(urban.value("I17"), "n:1");  // the men's pregnancy column is counted here
  // Both U6021 labs of the animal sheet, 5 in slot 1 and 7 in slot 3, are added.
  EXPECT_EQ(urban.value("B105"), "n:12");
  EXPECT_EQ(urban.value("F53"), "n:0");  // no urban exposure: not a post-exposure dose
  EXPECT_EQ(urban.value("A17"), "s:'Rabia humana urbana (A821)'");
  const SheetListing& wild = sheet(book, "RABIA SILV.");
  // In this format the report leaves the wild sheet's header cells empty; the 2018 test expects B6
  // and H102 filled.
  for (const char* cell : {"B6", "B8", "B10", "H102"}) EXPECT_EQ(wild.value(cell), "") << cell;
  EXPECT_EQ(wild.value("F42"), "n:0");
  const SheetListing& pre = sheet(book, "RABIA PRE-EXPOSICION");
  EXPECT_EQ(pre.value("F19"), "n:1");  // dose 1, a man of 120
  EXPECT_EQ(pre.value("I20"), "n:0");
  // Only a number is ruled out, so whatever text the template holds in this cell does not matter.
  EXPECT_FALSE(pre.value("I19").starts_with("n:"));  // the men's column 6 is not written
  const SheetListing& peste = sheet(book, "PESTE");
  // On this sheet column 1 is E and column 6 is J. The woman of 105 with A200, U262 RP and lab G
  // counts in both columns of two rows.
  for (const char* cell : {"E18", "J18", "E40", "J40"}) EXPECT_EQ(peste.value(cell), "n:1") << cell;
  EXPECT_EQ(peste.value("J17"), "");
  EXPECT_EQ(peste.value("D6"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet(book, "PONZOÑOSOS").value("J89"), "s:'" + run_date_text(today()) + "'");
}

TEST_F(ZoonosisTest, The2018FormatWritesFourSheetsTheWildHeaderAndZeroInTheMensColumn6) {
  const std::vector<SheetListing> book = run(2019, kPersons, kSlots);
  EXPECT_EQ(folder.session.state.arch_xls, "401_Zoonosis_Fto2018_Rabia.XLTX");
  EXPECT_EQ(sheet_names(book), (std::vector<std::string>{"RABIA URB.", "RABIA SILV.", "PESTE", "PONZOÑOSOS"}));
  const SheetListing& urban = sheet(book, "RABIA URB.");
  // The same first person as in the 2014 test, now split over two rows: column 3 stays in the
  // men's row 17 and column 6 moves to I18.
  EXPECT_EQ(urban.value("F17"), "n:1");
  EXPECT_EQ(urban.value("I18"), "n:1");  // the pregnancy lab goes to the second row
  EXPECT_EQ(urban.value("B105"), "n:5");  // the lab behind the first U6021
  const SheetListing& wild = sheet(book, "RABIA SILV.");
  EXPECT_EQ(wild.value("B6"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(wild.value("H102"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(wild.value("F42"), "n:1");  // zoo_rabia_silv rows 11 and 15: batch ACT
  EXPECT_EQ(wild.value("F48"), "n:1");
  // Batch ACT sends the first dose to the wild sheet, so its urban counterpart stays 0.
  EXPECT_EQ(urban.value("F53"), "n:0");
  // Column 6 of the twenty urban men's rows. No rule counts them, but the sheet must show 0 there
  // and not a blank.
  for (const uint32_t row : {17, 25, 28, 31, 34, 39, 42, 47, 53, 56, 59, 68, 71, 78, 81, 85, 88, 91, 94, 97})
    EXPECT_EQ(urban.value("I" + std::to_string(row)), "n:0") << row;
  // The same for the seventeen men's rows of the wild sheet, whose rows are spaced differently.
  for (const uint32_t row : {17, 25, 28, 31, 36, 42, 45, 48, 57, 60, 67, 70, 74, 77, 80, 83, 86})
    EXPECT_EQ(wild.value("I" + std::to_string(row)), "n:0") << row;
  for (const char* cell : {"E18", "J18", "E40", "J40"}) EXPECT_EQ(sheet(book, "PESTE").value(cell), "n:1") << cell;
}

TEST_F(ZoonosisTest, BoththeXltxAndTheXltThereTheXltxIsTakenWithoutAWord) {
  // The same file is copied under the second extension, so only the name can tell which one was
  // taken.
  fs::copy_file(ready() / "Plantillas" / "401_Zoonosis_Fto2018_Rabia.XLTX",
                folder.root() / "Plantillas" / "401_Zoonosis_Fto2018_Rabia.XLT");
  // No records are needed, since the template is chosen by year and extension alone. 2020 also
  // shows that the 2018 format goes on after 2019.
  run(2020, {}, {});
  EXPECT_EQ(folder.session.state.arch_xls, "401_Zoonosis_Fto2018_Rabia.XLTX");
  // A status beginning with "No existe" would mean that the report had reported a file as absent
  // on its way to the template.
  for (const std::string& status : folder.ui.statuses) EXPECT_FALSE(status.starts_with("No existe")) << status;
}

TEST_F(ZoonosisTest, Before2014TheFormReportOfGroup401RunsAndNoTemplateIsSought) {
  // With the folder gone, a search for a template could not succeed, so a finished report shows
  // that this path does without one.
  fs::remove_all(folder.root() / "Plantillas");
  // The form report is driven by these data files. They replace any of the same name that the
  // fixture has already put there.
  for (const char* file : {"reporte.dbf", "grup_000.dbf", "grup_000.idx", "item_000.dbf"})
    fs::copy_file(ready() / "Datos" / file, folder.datos() / file, fs::copy_options::overwrite_existing);
  folder.set_period(dbf::Date::from_ymd(2013, 3, 1), dbf::Date::from_ymd(2013, 3, 31));
  fs::create_directories(folder.year_folder(2013));
  // This path reads the "for" table, not the "vok" table that run() writes. The record's repo_cod
  // 40101 begins with the group's 401.
  fixtures::write_year_table(folder.year_folder(2013), "for", 2013,
                             {rec("cod_estab=000000001 fecha=2013-03-02 repo_cod=40101 repo_row=1 repo_col=2")});
  r_zoonosis_rabia(folder.session);
  for (const std::string& status : folder.ui.statuses) EXPECT_FALSE(status.starts_with("No existe")) << status;
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(sheet_names(book), std::vector<std::string>{"Hoja1"});
  // Only the last status is checked, as proof that the report came to its end; earlier ones may
  // vary.
  EXPECT_EQ(folder.ui.statuses.back(), "Listo....");
}

TEST_F(ZoonosisTest, APeriodAcrossTwoYearsIsRefused) {
  // Two months, but on both sides of a new year. Each year has its own table and the format
  // depends on the year, so one run can't serve both.
  folder.set_period(dbf::Date::from_ymd(2016, 12, 1), dbf::Date::from_ymd(2017, 1, 31));
  r_zoonosis_rabia(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  // The refusal must come before any output is made, so no workbook may be left behind.
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
