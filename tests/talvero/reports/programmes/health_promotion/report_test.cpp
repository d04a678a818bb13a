// The health-promotion report end to end: the era by the period's end, each era's shipped
// template and header cells, the cells counted once per session, person or establishment,
// and a template without one of its sheets.

#include "talvero/reports/programmes/health_promotion/r_bralto_fto.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Sets up an installation holding the shipped templates of both eras, then drives the report
// through run: set the period, write the year table, call the report. Tests look at what comes
// out, either the status texts in the folder's ui or the workbook, read back as sheets of cell
// values where "n:" marks a number and "s:" a text. Each run replaces the records of the one
// before, so a test can try several tables in turn.
class HealthPromotionTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the setup
    // would go on in a test already skipped.
    if (IsSkipped()) return;
    fs::create_directories(plantillas());
    for (const char* name : {"403_Reporte_Bralto_Fto2016.XLT", "403_Reporte_Bralto_Fto2018.XLT"})
      fs::copy_file(fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas" / name, plantillas() / name);
  }
  fs::path plantillas() const { return folder.root() / "Plantillas"; }
  // A period from `from` to `to`, the year table of its start holding `records`.
  void run(dbf::Date from, dbf::Date to, const std::vector<fixtures::Line>& records) {
    folder.set_period(from, to);
    fixtures::write_year_table(folder.year_folder(from.year()), "vok", from.year(), records);
    // Cleared before each report so that a test running several periods can compare the whole
    // status list with the last run's texts alone.
    folder.ui.statuses.clear();
    r_bralto_fto(folder.session);
  }
  void run_2019(const std::vector<fixtures::Line>& records) {
    run(dbf::Date::from_ymd(2019, 3, 1), dbf::Date::from_ymd(2019, 3, 31), records);
  }
  SheetListing sheet(const std::string& name) {
    for (const SheetListing& s : written())
      if (s.name == name) return s;
    ADD_FAILURE() << "no sheet " << name;
    return {};
  }
  // Each "SHEET!CELL" with its value ("n:1").
  void expect_cells(const std::map<std::string, std::string>& cells) {
    const std::vector<SheetListing> sheets = written();
    for (const auto& [ref, value] : cells) {
      const std::string name = ref.substr(0, ref.find('!')), cell = ref.substr(ref.find('!') + 1);
      // Stays in place when the sheet is missing, which tells that apart from a cell without a
      // value, read as an empty string.
      std::string got = "no sheet";
      for (const SheetListing& s : sheets)
        if (s.name == name) got = s.value(cell);
      EXPECT_EQ(got, value) << ref;
    }
  }
};

// A record of establishment 000000001 on 5 March 2019, shift M, of staff code 12345678901.
fixtures::Line line(const std::string& fields, std::vector<std::string> slots) {
  return rec("cod_estab=000000001 fecha=2019-03-05 cod_turno=M " + fields, std::move(slots));
}

// One line with these slots counts its person in both row 20 and row 21 of PP001, and its session
// in column H of each.
const std::vector<std::string> kCounselling = {"DC0010 LME", "DZ000  ALI"};

TEST_F(HealthPromotionTest, PersonsCountOncePerSessionAndActivityAndSessionsAreTallied) {
  const std::string person = "edad=55 dni=40123456 ";
  // Three equal lines on 5 March make one sight of the person, and the line of 6 March opens a
  // second session: 1 + 1 = 2 in K, and two sessions in H.
  run_2019({line(person, kCounselling), line(person, kCounselling), line(person, kCounselling),
            rec("cod_estab=000000001 fecha=2019-03-06 cod_turno=M " + person, kCounselling)});
  // Age class 2 (1 to 5 months) in column K, the sessions in H.
  expect_cells({{"PP001!K20", "n:2"}, {"PP001!K21", "n:2"}, {"PP001!H20", "n:2"}, {"PP001!H21", "n:2"},
                {"PP001!P20", "n:0"}, {"PP001!H22", "n:0"}});
}

TEST_F(HealthPromotionTest, ATableOfManyBlocksCountsEachKeyOnceWhereverItsLinesLie) {
  // Lines that count nothing, with the person's lines among them in blocks read apart.
  std::vector<fixtures::Line> records(13000, line("edad=55 dni=11111111 ", {}));
  const std::string person = "edad=55 dni=40123456 ";
  records[0] = line(person, kCounselling);
  records[4096] = line(person, kCounselling);
  records[9000] = rec("cod_estab=000000001 fecha=2019-03-06 cod_turno=M " + person, kCounselling);
  records[12999] = line("edad=55 dni=40999999 ", kCounselling);  // another person in the first session
  run_2019(records);
  expect_cells({{"PP001!K20", "n:3"}, {"PP001!H20", "n:2"}});
}

TEST_F(HealthPromotionTest, PersonsWithoutADocumentAndBlankIdentityNumbers) {
  // The number decides where the person goes, while the session counts in H20 even when no person
  // does. SD and PER5C0112 go to column P instead of K; a blank number and PER512345 count in
  // neither, so the PER5 prefix alone does not settle it.
  const struct {
    const char* dni;
    std::map<std::string, std::string> cells;
  } cases[] = {
      {"SD", {{"PP001!P20", "n:1"}, {"PP001!K20", "n:0"}, {"PP001!H20", "n:1"}}},
      {"PER5C0112", {{"PP001!P20", "n:1"}, {"PP001!K20", "n:0"}}},
      {"", {{"PP001!H20", "n:1"}, {"PP001!P20", "n:0"}, {"PP001!K20", "n:0"}}},
      {"PER512345", {{"PP001!H20", "n:1"}, {"PP001!P20", "n:0"}, {"PP001!K20", "n:0"}}},
  };
  for (const auto& c : cases) {
    // Two lines of one person: counted once; a person of another age in the same session is another.
    const std::string fields = fmt::format("edad=55 dni={} ", c.dni);
    run_2019({line(fields, kCounselling), line(fields, kCounselling)});
    expect_cells(c.cells);
  }
  // Without a number of their own, people in one session are told apart by age: 55 and 54 give two
  // persons, one session.
  run_2019({line("edad=55 dni=SD", kCounselling), line("edad=54 dni=SD", kCounselling)});
  expect_cells({{"PP001!P20", "n:2"}, {"PP001!H20", "n:1"}});
}

TEST_F(HealthPromotionTest, EstablishmentsCountOncePerActivityAndCode) {
  const std::string sheet = "fichafam=APP108 ";
  // Only the staff code differs between the two lines, so the establishment counts once in I44
  // while J44 takes both lines, 1 + 1 = 2.
  run_2019({line(sheet, {"DC0021 1  ", "DU0074    ", "DU756     "}),
            line(sheet + "plaza=99999999999", {"DC0021 1  ", "DU0074    ", "DU756     "})});
  expect_cells({{"PP017!I44", "n:1"}, {"PP017!J44", "n:2"}});
  // U0074 and U0089 fill separate pairs of columns, and the same establishment counts once under
  // each.
  run_2019({line(sheet, {"DC0021 1  ", "DU0074    ", "DU756     "}), line(sheet, {"DC0021 1  ", "DU0089    ", "DU756     "})});
  expect_cells({{"PP017!I44", "n:1"}, {"PP017!J44", "n:1"}, {"PP017!K44", "n:1"}, {"PP017!L44", "n:1"}});
}

TEST_F(HealthPromotionTest, EachCellOfThePersonRuleOfOtrasHasAnActivityOfItsOwn) {
  // 1 x 2 and 2 x 1: one activity each, so the person counts in both cells of one session.
  run_2019({line("dni=40123456", {"DC0008 1  ", "DU124     ", "DU0031    "}),
            line("dni=40123456", {"DC0008 2  ", "DU124     ", "DU0012    "}),
            line("dni=SD", {"DC0008 2  ", "DU124     ", "DU0012    "})});
  expect_cells({{"OTRAS ACTIVIDADES DE PROMOCION!G323", "n:1"}, {"OTRAS ACTIVIDADES DE PROMOCION!F324", "n:1"}});
}

TEST_F(HealthPromotionTest, TheCellsOfTheAcceptanceLinesOnTheirSheets) {
  // Some columns hold an amount keyed as a lab, not a count of lines: the 2 beside C0001 reaches
  // G121 and the 15 beside U0066 reaches I62 and I63, each next to a count of 1.
  run_2019({line("", {"D99344 1  ", "D99401 1  ", "DU0008    "}),
            line("fichafam=APP101", {"DC0001 2  ", "DU0010 FO "}),
            line("fichafam=APP151", {"DC7001 2  ", "DU0066 15 ", "DZ000  TA "})});
  expect_cells({{"PP016!G19", "n:1"},  {"PP018!F114", "n:1"}, {"PP018!G114", "n:0"}, {"PP018!F121", "n:1"},
                {"PP018!G121", "n:2"}, {"PP131!H62", "n:1"},  {"PP131!I62", "n:15"}, {"PP131!H63", "n:1"},
                {"PP131!I63", "n:15"}});
}

TEST_F(HealthPromotionTest, APeriodFrom2018OnFillsTheEightSheetsWithTheirHeadingsAndZeros) {
  // The era's first year and a later one must take the same template.
  for (const int year : {2018, 2023}) {
    run(dbf::Date::from_ymd(year, 1, 1), dbf::Date::from_ymd(year, 12, 31), {});
    EXPECT_EQ(folder.session.state.arch_xls, "403_Reporte_Bralto_Fto2018.XLT");
    const std::vector<SheetListing> sheets = written();
    ASSERT_EQ(sheet_names(sheets), (std::vector<std::string>{"PP001", "PP002", "PP016", "PP017", "PP018", "PP024",
                                                             "PP131", "OTRAS ACTIVIDADES DE PROMOCION"}));
    for (const SheetListing& s : sheets) {
      // The heading is the same for both years, so it does not follow the dates passed to run.
      EXPECT_EQ(s.value("G8"), "s:'01-31 MARZO 2019'") << s.name;
      EXPECT_EQ(s.value("G10"), "s:'CS UNO'") << s.name;
      EXPECT_EQ(s.value("F8"), "s:'Periodo:'") << s.name;
      // With no records, every number on the sheet must be zero, including any that the template
      // brought along.
      for (const auto& [cell, value] : s.values)
        if (value.starts_with("n:")) {
          EXPECT_EQ(value, "n:0") << s.name << " " << cell;
        }
    }
    // A few mapped cells, zeros written; no criteria line.
    expect_cells({{"PP001!H20", "n:0"}, {"PP017!R243", "n:0"}, {"PP017!S243", ""}, {"OTRAS ACTIVIDADES DE PROMOCION!Y267", "n:0"},
                  {"PP016!J137", "n:0"}, {"OTRAS ACTIVIDADES DE PROMOCION!G186", "n:0"}});
  }
}

TEST_F(HealthPromotionTest, APeriodOf2012To2017FillsTheFourSheetsHeadingsAndCounts) {
  // December 2017 is the last month of the older era. The lab 7 of U124 comes out as the amount in
  // J73 and the lab 6 of C0005 as the one in N75, each beside a count of 1.
  run(dbf::Date::from_ymd(2017, 12, 1), dbf::Date::from_ymd(2017, 12, 31),
      {rec("cod_estab=000000001 fecha=2017-12-05 fichafam=APP93", {"DC7003 CA ", "DU0101 P  ", "DZ000  2  "}),
       rec("cod_estab=000000001 fecha=2017-12-05 fichafam=APP149", {"DC0005 6  ", "DU0012 TP "}),
       rec("cod_estab=000000001 fecha=2017-12-05 edad=120", {"DZ762     ", "D99401 1  "}),
       rec("cod_estab=000000001 fecha=2017-12-05 fichafam=APP100", {"DU124  7  ", "DU0031    "}),
       rec("cod_estab=000000001 fecha=2017-12-05 fichafam=APP165", {"DC0003 IN ", "DU0012    "})});
  expect_cells({{"Particip_Comunitaria!I68", "n:1"}, {"Particip_Comunitaria!I69", "n:1"},
                {"Particip_Comunitaria!AT281", "n:0"}});
  expect_cells({{"Vida_Sana!J13", "n:1"}, {"Vida_Sana!J16", "n:1"}, {"Vida_Sana!I13", "n:0"},
                {"Otras Actividades!I73", "n:1"}, {"Otras Actividades!J73", "n:7"}, {"Otras Actividades!F19", "n:0"}});
  expect_cells({{"Educación_Salud!N13", "n:1"}, {"Educación_Salud!I13", "n:0"}, {"Educación_Salud!M75", "n:1"},
                {"Educación_Salud!N75", "n:6"}, {"Educación_Salud!K75", "n:0"}, {"Educación_Salud!U340", "n:0"}});
  EXPECT_EQ(folder.session.state.arch_xls, "403_Reporte_Bralto_Fto2016.XLT");
  const std::vector<SheetListing> sheets = written();
  EXPECT_EQ(sheet_names(sheets),
            (std::vector<std::string>{"Educación_Salud", "Particip_Comunitaria", "Vida_Sana", "Otras Actividades"}));
  // The sheets carry the day of the run, so the expected text is worked out here instead of being
  // fixed.
  const std::string date = "s:'" + run_date_text(today()) + "'";
  expect_cells({{"Educación_Salud!Q5", "s:'01-31 MARZO 2019'"}, {"Educación_Salud!F5", "s:'CS UNO'"},
                {"Educación_Salud!P350", date},                 {"Particip_Comunitaria!P354", date},
                {"Vida_Sana!F6", "s:'CS UNO'"},                  {"Vida_Sana!P143", date},
                {"Otras Actividades!N6", "s:'01-31 MARZO 2019'"}, {"Otras Actividades!P76", date}});
  // The criteria wording is left open: it must be a text, and the same one on both sheets that are
  // read.
  const std::string criteria = sheet("Otras Actividades").value("N7");
  EXPECT_TRUE(criteria.starts_with("s:'")) << criteria;
  EXPECT_EQ(sheet("Vida_Sana").value("Q7"), criteria);
}

TEST_F(HealthPromotionTest, PeriodsOutsideTheErasOrAcrossYearsEndWithTheirText) {
  run(dbf::Date::from_ymd(2011, 1, 1), dbf::Date::from_ymd(2011, 12, 31), {});
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2011"});
  // Both ends fall in years that have a template, yet the span is refused, since the period
  // crosses into another year. Comparing the full list also shows that no other status was given.
  run(dbf::Date::from_ymd(2017, 12, 1), dbf::Date::from_ymd(2018, 1, 31), {});
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(HealthPromotionTest, ATemplateWithoutOneOfItsSheetsIsNamedAndMakesNoWorkbook) {
  workbook::Workbook model;
  // Seven of the eight sheets; only the last, OTRAS ACTIVIDADES DE PROMOCION, is left out.
  for (const char* name : {"PP001", "PP002", "PP016", "PP017", "PP018", "PP024", "PP131"}) model.add_sheet(name);
  // SetUp has already put the shipped template at this path, so it is removed before the short one
  // takes its name.
  fs::remove(plantillas() / "403_Reporte_Bralto_Fto2018.XLT");
  workbook::write_xlsx(plantillas() / "403_Reporte_Bralto_Fto2018.XLT", model);
  run_2019({});
  // The failure arrives as a status, not as an exception, which run_2019 would let through. It is
  // searched for because other statuses may stand around it.
  EXPECT_NE(std::find(folder.ui.statuses.begin(), folder.ui.statuses.end(),
                      "La plantilla 403_Reporte_Bralto_Fto2018.XLT no tiene la hoja OTRAS ACTIVIDADES DE PROMOCION"),
            folder.ui.statuses.end());
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
