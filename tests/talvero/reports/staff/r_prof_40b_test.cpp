// The staff-activities report (40b) on the template frame, end to end: records of a year
// table into a copy of the template, read back by an independent reader.

#include "talvero/reports/staff/r_prof_40b.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Runs the staff-activities report on a template copy and reads the result back. SetUp provides
// one known staff member and a template under the second candidate name, so a run first reports
// the text below and then goes on with the other file. The tests cover the filled sheet and the
// early exits for a period across two years, a missing year table and missing templates, told
// apart by the exact sequence of statuses.
constexpr const char* kXlt = "No existe el archivo Gral40b_Reporte_Actividades_Personal_Salud.XLT";

class StaffActivitiesTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    // Only plaza 12345678901 is in the staff catalog; the counting test relies on 99999999999
    // being absent from it.
    write_record_catalogs(folder, {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                          {"80|MESTIZO|08"}, {"12345678901|ROJAS PEREZ ANA|05"});
    // The template as a user's installation may hold it: only the second candidate.
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Hoja1");
    sheet.set_text(1, 1, "REPORTE DE ACTIVIDADES (40b)");
    // Title rows 11 and 12 lie directly above the first staff row, 13. These settings are read
    // back later to show that filling the copy leaves them intact.
    sheet.set_page_setup({.orientation = workbook::PageOrientation::landscape,
                          .fit_width = 1,
                          .title_first_row = 11,
                          .title_last_row = 12});
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "Gral40b_Reporte_Actividades_Personal_Salud.XLTX", model);
    folder.session.state._centinombre = "- - -";
  }
};

TEST_F(StaffActivitiesTest, CountsActivitiesPerStaffMemberIntoTheTemplate) {
  // The first record has two list 1 codes, with lab values 5 and 2, around an empty slot: E13 is 1
  // and F13 is 7, so the gap does not stop the reading. The second repeats U122 with 3 and 4,
  // giving 1 in G14 and 7 in H14. Z000 in the third matches no column and leaves the first
  // member's totals unchanged.
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 plaza=12345678901", {"DU753  5  ", "", "DC0001 2  "}),
       rec("cod_estab=000000001 fecha=2019-03-03 plaza=99999999999", {"DU122  3  ", "DU122  4  ", "D99344    "}),
       rec("cod_estab=000000001 fecha=2019-03-04 plaza=12345678901", {"DZ000     "})});
  r_prof_40b(folder.session);

  EXPECT_EQ(folder.ui.statuses.front(), kXlt);
  EXPECT_EQ(folder.ui.waits.front(), 10);
  EXPECT_EQ(folder.session.state.arch_xls, "Gral40b_Reporte_Actividades_Personal_Salud.XLTX");
  const SheetListing sheet = written().front();
  const auto& cells = sheet.values;
  EXPECT_EQ(cells.at("A1"), "s:'REPORTE DE ACTIVIDADES (40b)'");  // the template's own cells stay
  EXPECT_EQ(sheet.page, "orientation=landscape fitToPage fitToWidth=1 fitToHeight=0 titles=$11:$12 "
                        "margins=0.7,0.7,0.75,0.75");  // and so does how it prints
  EXPECT_EQ(cells.at("O1"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(cells.at("G5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(cells.at("G6"), "s:'- - -'");
  EXPECT_EQ(cells.at("A13"), "s:'12345678901'");
  EXPECT_EQ(cells.at("B13"), "s:'ROJAS PEREZ ANA'");
  // The reader lists a formula with its stored result, so both are checked: 1+0+0+0 here and
  // 7+0+0+0 in D13.
  EXPECT_EQ(cells.at("C13"), "f:=E13+G13+I13+K13 -> 1");
  EXPECT_EQ(cells.at("D13"), "f:=F13+H13+J13+L13 -> 7");
  EXPECT_EQ(cells.at("E13"), "n:1");
  EXPECT_EQ(cells.at("F13"), "n:7");
  EXPECT_EQ(cells.at("M13"), "n:0");
  EXPECT_EQ(cells.at("A14"), "s:'99999999999'");
  // A plaza missing from the staff catalog still gets its row, with this mark in place of the
  // name; the note that explains it stands three rows below the last staff row.
  EXPECT_EQ(cells.at("B14"), "s:'**'");
  EXPECT_EQ(cells.at("G14"), "n:1");
  EXPECT_EQ(cells.at("H14"), "n:7");
  EXPECT_EQ(cells.at("P14"), "n:1");
  EXPECT_EQ(cells.at("B17"), "s:'** Código PLAZA no figura en el maestro de Personal, VERIFIQUE'");
}

TEST_F(StaffActivitiesTest, ThePeriodMustLieInOneYear) {
  // December to January spans two years. The single status shows that the run ends before it looks
  // for a template, and the area check that no data was left open.
  folder.session.state.settings._vmfechaini = dbf::Date::from_ymd(2018, 12, 1);
  folder.session.state.settings._vmfechafin = dbf::Date::from_ymd(2019, 1, 31);
  r_prof_40b(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_FALSE(folder.session.areas.area_of("ladata"));
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(StaffActivitiesTest, WithoutTemplateOrYearTheReportEnds) {
  r_prof_40b(folder.session);  // no year table imported
  // "Procesando ..." comes before the year message, so the template is found first and the year
  // table looked up afterwards.
  EXPECT_EQ(folder.ui.statuses,
            (std::vector<std::string>{kXlt, "Procesando ...", "El Año 2019, no ha sido importado ni procesado"}));
  EXPECT_FALSE(std::filesystem::exists(out()));

  // Statuses accumulate over runs, so the first run's three texts must go before the second list
  // is compared.
  folder.ui.statuses.clear();
  std::filesystem::remove_all(folder.root() / "Plantillas");
  r_prof_40b(folder.session);
  EXPECT_EQ(folder.ui.statuses,
            (std::vector<std::string>{kXlt, "No existe el archivo Gral40b_Reporte_Actividades_Personal_Salud.XLTX"}));
}

// The fifth of March tells the orders apart, since day first would give 05/03; both parts are
// padded to two digits.
TEST(RunDate, MonthFirst) { EXPECT_EQ(run_date_text(dbf::Date::from_ymd(2019, 3, 5)), "03/05/2019"); }

}  // namespace
}  // namespace vok::talvero::testing
