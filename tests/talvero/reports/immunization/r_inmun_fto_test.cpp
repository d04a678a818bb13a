// The analytic immunization reports end to end on the template frame: the period check, the
// template of each era, and the workbook read back by an independent reader.

#include "talvero/reports/immunization/r_inmun_fto.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/immunization/analytic_rules.h"
#include "talvero/reports/immunization/r_inmun_ve_fto.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Each test puts into Plantillas the templates it wants found, sets a period, writes a year table
// where records matter, and calls a report on the folder's session. What the run did is then read
// from the texts and waits of the UI, from `arch_xls`, and from the listing of the workbook at
// out().
class AnalyticReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip in the base SetUp leaves only that function, so without this check the folder work
    // below would go on in a test already skipped.
    if (IsSkipped()) return;
    std::filesystem::create_directories(plantillas());
  }

  std::filesystem::path plantillas() const { return folder.root() / "Plantillas"; }
  // A template of the era's name with `extension` and its sheet "Hoja1".
  void add_template(std::string_view base, std::string_view extension) {
    workbook::Workbook model;
    // Row 1, column 2 is B1. The count test reads this text back from the finished workbook, which
    // shows that the report filled the template and not a new sheet.
    model.add_sheet("Hoja1").set_text(1, 2, "REPORTE ANALÍTICO");
    workbook::write_xlsx(plantillas() / fmt::format("{}{}", base, extension), model);
  }
  void period(int year) { folder.set_period(dbf::Date::from_ymd(year, 1, 1), dbf::Date::from_ymd(year, 12, 31)); }
};

// December 2016 to January 2017 is only two months long, so it is the change of year that is
// refused and not the length.
TEST_F(AnalyticReportTest, ThePeriodMustLieInOneYear) {
  folder.set_period(dbf::Date::from_ymd(2016, 12, 1), dbf::Date::from_ymd(2017, 1, 31));
  r_inmun_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_EQ(folder.ui.waits, std::vector<int>{10});
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(AnalyticReportTest, EachEraTakesItsTemplateXltxFirst) {
  const struct {
    int year;
    const char* base;
  } eras[] = {{2010, "201_Reporte_Inmunizaciones_Analitico"},      {2013, "201_Reporte_Inmunizaciones_Analitico"},
              {2016, "201_Reporte_Inmunizaciones_Analitico"},      {2017, "201_Reporte_Inmunizaciones_Analitico_2017"},
              {2018, "201_Reporte_Inmunizaciones_Analitico_2018"}, {2021, "201_Reporte_Inmunizaciones_Analitico_2018"}};
  for (const auto& e : eras) {
    // Only the .XLT of the era in hand may exist. A template left from the round before could let
    // a wrong choice of era find a file.
    std::filesystem::remove_all(plantillas());
    std::filesystem::create_directories(plantillas());
    add_template(e.base, ".XLT");
    folder.ui.statuses.clear();
    period(e.year);
    r_inmun_fto(folder.session);  // no year table: the run ends after the opener's text
    // The .XLTX is looked for first and reported missing, then the .XLT is taken, and the run gets
    // as far as the year table.
    EXPECT_EQ(folder.ui.statuses,
              (std::vector<std::string>{fmt::format("No existe el archivo {}.XLTX", e.base), "Procesando ...",
                                        fmt::format("El Año {}, no ha sido importado ni procesado", e.year)}))
        << e.year;
    EXPECT_EQ(folder.session.state.arch_xls, fmt::format("{}.XLT", e.base));
  }
  // Neither file of 2017: both texts, no other era's template.
  std::filesystem::remove_all(plantillas());
  std::filesystem::create_directories(plantillas());
  add_template("201_Reporte_Inmunizaciones_Analitico", ".XLTX");
  add_template("201_Reporte_Inmunizaciones_Analitico_2018", ".XLTX");
  // Texts and waits pile up over the runs of one test. Both lists are emptied so that the
  // comparisons below see the 2017 run alone.
  folder.ui.statuses.clear();
  folder.ui.waits.clear();
  period(2017);
  r_inmun_ve_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, (std::vector<std::string>{"No existe el archivo 201_Reporte_Inmunizaciones_Analitico_2017.XLTX",
                                                          "No existe el archivo 201_Reporte_Inmunizaciones_Analitico_2017.XLT"}));
  EXPECT_EQ(folder.ui.waits, (std::vector<int>{10, 10}));
}

TEST_F(AnalyticReportTest, CountsIntoTheEraCellsOfBothWorkbooks) {
  add_template("201_Reporte_Inmunizaciones_Analitico_2018", ".XLTX");
  period(2019);
  folder.session.state._centinombre = "- - -";
  // The fourth record sits in the 2019 table but is dated 2020, so H10 also shows that the period
  // is applied to a record's own date.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 edad=1", {"D90585    "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 edad=110", {"D90657 DU ", "DZ3491 G  "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 edad=110", {"D90657 G  "}),
                              rec("cod_estab=000000001 fecha=2020-01-02 edad=1", {"D90585 DU "})});
  r_inmun_fto(folder.session);
  // Copied before the second report runs, because both workbooks are read through written().
  const SheetListing regular = written().front();
  r_inmun_ve_fto(folder.session);
  const SheetListing extramural = written().front();
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_Analitico_2018.XLTX");
  for (const SheetListing* sheet : {&regular, &extramural}) {
    EXPECT_EQ(sheet->name, "Hoja1");
    EXPECT_EQ(sheet->value("B1"), "s:'REPORTE ANALÍTICO'");
    // The period set above is the whole year. The header shows the session's own period text,
    // which does not follow the dates given to period().
    EXPECT_EQ(sheet->value("G4"), "s:'01-31 MARZO 2019'");
    EXPECT_EQ(sheet->value("G5"), "s:'- - -'");
    EXPECT_EQ(sheet->value("G6"), "s:'Edad Según ETAPAS DE VIDA /  Ambito : TODOS LOS EE.SS ; '");
    EXPECT_EQ(sheet->value("M15"), "n:0");
  }
  EXPECT_EQ(regular.value("I3"), "");
  EXPECT_EQ(extramural.value("I3"), "s:'VACUNACIÓN EXTRAMURAL'");
  EXPECT_EQ(regular.value("H10"), "n:1");
  EXPECT_EQ(extramural.value("H10"), "n:0");
  // Both 90657 records count in the regular report, the one marked DU alone in the extramural
  // report.
  EXPECT_EQ(regular.value("F98"), "n:2");
  EXPECT_EQ(extramural.value("F98"), "n:1");
  // Every cell of the map is written, and only those beside the header.
  size_t numbers = 0;
  for (const auto& [cell, value] : extramural.values) numbers += value.starts_with("n:");
  EXPECT_EQ(numbers, 304u);
}

TEST_F(AnalyticReportTest, NoRecordGivesZeroInEveryCellOfTheEra) {
  for (const int year : {2015, 2017}) {
    add_template(analytic_template(analytic_era(year)), ".XLTX");
    period(year);
    // The record lies in the period and has the code and age that H10 counts above, but it belongs
    // to establishment 000000009 instead of 000000001.
    fixtures::write_year_table(folder.year_folder(year), "vok", year,
                               {rec(fmt::format("cod_estab=000000009 fecha={}-03-02 edad=1", year), {"D90585 DU "})});
    r_inmun_fto(folder.session);
    ASSERT_TRUE(std::filesystem::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
    const SheetListing sheet = written().front();
    size_t zeros = 0;
    for (const auto& [cell, value] : sheet.values) zeros += value == "n:0";
    // The total depends on the era. A cell left unwritten, or one with any other number, would
    // make it fall short.
    EXPECT_EQ(zeros, year == 2015 ? 256u : 291u);
    EXPECT_EQ(sheet.value("G4"), "s:'01-31 MARZO 2019'");
  }
}

}  // namespace
}  // namespace vok::talvero::testing
