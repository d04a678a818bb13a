// The Form B reports end to end on the per-unit frame: the rows of each scope level, their
// order and counts, the header cells and formats, and the residence edition's rows, read
// back by an independent reader.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"
#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2_reshab.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

constexpr std::string_view kSheet = "Form B - Niño, MER y otros";
constexpr std::string_view kCountFormat = "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

class FormBReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    write_record_catalogs(folder,
                          {"000002345|PS DOS MIL|34|01|02|LIMA|RED UNO|MR DOS|15|01|01|3|1",
                           "000002346|PS OTRO|34|01|03|LIMA|RED UNO|MR TRES|15|01|02|3|1",
                           "000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000006209|CS NUEVE|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000007000|CS CALLAO|07|01|01|CALLAO|RED C|MR C|07|01|01|2|1"},
                          {"01|ETNIA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDisa, {"34|LIMA", "07|CALLAO"});
    catalog(kRed, {"34|01|LIMA|RED UNO", "34|03|LIMA|RED TRES"});
    catalog(kMicrored, {"34|01|02|LIMA|RED UNO|MR DOS", "34|01|03|LIMA|RED UNO|MR TRES", "34|03|01|LIMA|RED TRES|MR UNO"});
    catalog(kDpto, {"15|LIMA", "07|CALLAO"});
    catalog(kProv, {"15|01|LIMA|LIMA", "15|02|LIMA|HUAURA", "07|01|CALLAO|CALLAO"});
    catalog(kDist, {"15|01|01|LIMA|LIMA|CERCADO", "15|01|02|LIMA|LIMA|ANCON", "15|01|03|LIMA|LIMA|ATE",
                    "15|02|01|LIMA|HUAURA|HUACHO"});
    std::filesystem::create_directories(folder.root() / "Plantillas");
    for (const char* kind : {"Administrativo", "Ubigeo", "Reshab"})
      for (const char* year : {"2017", "2018"}) {
        workbook::Workbook model;
        model.add_sheet(kSheet).set_text(1, 1, "FORM B");
        workbook::write_xlsx(folder.root() / "Plantillas" / fmt::format("201_Reporte_Inmunizaciones_FtoB1B2({})_{}.XLTX", kind, year),
                             model);
      }
    month(2018, 3);
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) {
    write_indexed(folder.datos() / fmt::format("{}.dbf", c.name), field_defs(c), rows, c.key);
  }
  void month(int year, int m) {
    folder.set_period(dbf::Date::from_ymd(year, m, 1), dbf::Date::from_ymd(year, m, m == 2 ? 28 : 30));
  }
  void scope(int level, std::string disa = "", std::string red = "", std::string mic = "", std::string estab = "") {
    State& s = folder.session.state;
    s.settings._vmnivel = level;
    s._cdisa = std::move(disa), s._cred = std::move(red), s._cmred = std::move(mic), s._ccodestab = std::move(estab);
  }
  void year(int y, const std::vector<fixtures::Line>& rows) {
    std::filesystem::create_directories(folder.year_folder(y));
    fixtures::write_year_table(folder.year_folder(y), "vok", y, rows);
  }
  // Column A of the data rows, and the count of the named column in each.
  std::vector<std::string> codes(const SheetListing& sheet, const std::string& column = "") {
    std::vector<std::string> out;
    for (int r = 17; !sheet.value("A" + std::to_string(r)).empty(); ++r)
      out.push_back(sheet.value("A" + std::to_string(r)) + (column.empty() ? "" : " " + sheet.value(column + std::to_string(r))));
    return out;
  }
  SheetListing sheet() {
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.front().name, kSheet);
    return sheets.front();
  }
};

TEST_F(FormBReportTest, ADisaGivesRedMicroredAndRecodedEstablishmentRows) {
  scope(2, "34");
  folder.session.state._centinombre = "LIMA";
  year(2018, {rec("cod_estab=000002345 fecha=2018-03-05 edad=55", {"D90723 D1 "}),
              // only vaccine-like codes: no Microred or establishment row
              rec("cod_estab=000002346 fecha=2018-03-05 edad=55", {"DZ25   D1 ", "D905850D1 "}),
              // a Red whose records all lie outside the period: a row of zeros and nothing below
              rec("cod_estab=000006208 fecha=2018-01-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000007000 fecha=2018-03-05 edad=55", {"D90723 D1 "})});
  r_inmun_fto_b1_b2(folder.session);
  ASSERT_TRUE(std::filesystem::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2018.XLTX");
  const SheetListing s = sheet();
  EXPECT_EQ(codes(s, "M"), (std::vector<std::string>{"s:'_3401               ' n:1", "s:'_340102             ' n:1",
                                                     "s:'_340102 / 2345      ' n:1", "s:'_3403               ' n:0"}));
  EXPECT_EQ(s.row(17, 'D'), (std::vector<std::string>{"s:'_3401               '", fmt::format("s:'{:<50}'", "RED RED UNO"),
                                                      fmt::format("s:'{:<50}'", "----------------------"),
                                                      fmt::format("s:'{:<50}'", "----------------------")}));
  EXPECT_EQ(s.value("C18"), fmt::format("s:'{:<50}'", "MICRORED MR DOS"));
  EXPECT_EQ(s.value("D19"), fmt::format("s:'{:<50}'", "PS DOS MIL"));
  EXPECT_EQ(s.value("IN17"), "n:0");
  EXPECT_EQ(s.value("IO17"), "");
  EXPECT_EQ(s.value("B7"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(s.value("B10"), "s:'LIMA'");
  for (const char* cell : {"A17", "E17", "IN20"}) EXPECT_TRUE(s.has(cell, kCountFormat)) << cell;
  EXPECT_FALSE(s.has("B17", kCountFormat));
  const std::vector<std::string> widths = {"A:A width=15", "B:B width=40", "C:C width=25", "D:D width=45"};
  for (const std::string& w : widths)
    EXPECT_NE(std::find_if(s.columns.begin(), s.columns.end(), [&](const std::string& c) { return c.starts_with(w); }),
              s.columns.end())
        << w << " in " << ::testing::PrintToString(s.columns);
  // Nothing is left in Temp\ or Datos\ but what was there.
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "scan.dbf"));
}

TEST_F(FormBReportTest, AnEstablishmentListsItsMicroredAndCountsItself) {
  scope(5, "34", "03", "01", "000006208");
  year(2018, {rec("cod_estab=000006208 fecha=2018-03-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000006209 fecha=2018-03-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000002345 fecha=2018-03-05 edad=55", {"D90723 D1 "})});
  r_inmun_fto_b1_b2(folder.session);
  EXPECT_EQ(codes(sheet(), "M"), (std::vector<std::string>{"s:'_000006208          ' n:1", "s:'_000006209          ' n:0"}));
}

TEST_F(FormBReportTest, AllOfTheCountryBreaksDownByTheChosenHierarchy) {
  scope(1);
  folder.session.state._centinombre = "- - -";
  year(2017, {rec("cod_estab=000006208 fecha=2017-03-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000007000 fecha=2017-03-05 edad=30", {"DZ001  1  "})});
  month(2017, 3);
  for (const auto& [hierarchy, rows] :
       {std::pair<std::string, std::vector<std::string>>{"A", {"s:'_07                 ' n:0", "s:'_34                 ' n:1"}},
        {"G", {"s:'_07                 ' n:0", "s:'_15                 ' n:1"}}}) {
    folder.session.state._cnivelactual = hierarchy;
    r_inmun_fto_b1_b2(folder.session);
    EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2017.XLTX");
    const SheetListing s = sheet();
    EXPECT_EQ(codes(s, "M"), rows) << hierarchy;  // co009 counts in M in 2017 too
    EXPECT_EQ(s.value("IE17"), "n:0");
    EXPECT_EQ(s.value("IF17"), "");
    EXPECT_EQ(s.value("B10"), "s:'- - -'");
  }
}

TEST_F(FormBReportTest, TheResidenceEditionWritesTheCountedResidenceUnits) {
  scope(3, "34", "01");
  year(2018, {rec("cod_estab=000002345 fecha=2018-02-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=01", {"D90723 D1 "}),
              rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=02", {"D90723 D1 "}),
              rec("cod_estab=000002346 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=03", {"D90723 D1 "}),
              rec("cod_estab=000002346 fecha=2018-03-06 edad=120 cod_dpto=15 cod_prov=01 cod_dist=03", {"D90657 G  "})});
  r_inmun_fto_b1_b2_reshab(folder.session);
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Reshab)_2018.XLTX");
  const SheetListing s = sheet();
  EXPECT_EQ(codes(s, "M"), std::vector<std::string>{"s:'_150103             ' n:1"});
  EXPECT_EQ(s.value("FV17"), "n:1");
  EXPECT_EQ(s.value("FR17"), "n:0");  // co170 counts no group marker here
  // One status per listed row, in row order: the districts of the Red's patients.
  std::vector<std::string> counting;
  for (const std::string& t : folder.ui.statuses)
    if (t.starts_with("Contabilizando")) counting.push_back(t);
  EXPECT_EQ(counting, (std::vector<std::string>{"Contabilizando casos de : LIMA - LIMA - CERCADO",
                                                "Contabilizando casos de : LIMA - LIMA - ATE"}));
}

TEST_F(FormBReportTest, AResidenceProvinceRowSumsItsDistricts) {
  scope(6);
  folder.session.state._cdpto = "15";
  folder.session.state.nom_dpto = "LIMA";
  year(2018, {rec("cod_estab=000002345 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=01", {"D90723 D1 "}),
              rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=02", {"D90723 D1 "}),
              rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=02 cod_dist=01", {"D90723 D1 "})});
  r_inmun_fto_b1_b2_reshab(folder.session);
  const SheetListing s = sheet();
  EXPECT_EQ(codes(s, "M"), (std::vector<std::string>{"s:'_1501               ' n:2", "s:'_150101             ' n:1",
                                                     "s:'_150102             ' n:1", "s:'_1502               ' n:1",
                                                     "s:'_150201             ' n:1"}));
  EXPECT_EQ(s.value("B10"), "s:'LIMA'");
  EXPECT_EQ(s.value("C17"), fmt::format("s:'{:<50}'", "LIMA"));
  EXPECT_EQ(s.value("D17"), fmt::format("s:'{:<50}'", "----------------------"));
}

TEST_F(FormBReportTest, TheResidenceEditionHasNoRowsAtTheOtherLevelsAndNoFormBefore2017) {
  year(2018, {rec("cod_estab=000002345 fecha=2018-03-05 edad=55", {"D90723 D1 "})});
  for (const int level : {1, 9, 10, 11}) {
    scope(level);
    r_inmun_fto_b1_b2_reshab(folder.session);
    const SheetListing s = sheet();
    EXPECT_TRUE(codes(s).empty()) << level;
    EXPECT_EQ(s.value("B7"), "s:'01-31 MARZO 2019'");
  }
  std::filesystem::remove(out());
  scope(2, "34");
  month(2016, 3);
  folder.ui.statuses.clear();
  folder.ui.waits.clear();
  r_inmun_fto_b1_b2_reshab(folder.session);
  EXPECT_EQ(folder.ui.statuses, (std::vector<std::string>{"No existe el archivo .XLTX", "No existe el archivo .XLT"}));
  EXPECT_EQ(folder.ui.waits, (std::vector<int>{10, 10}));
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
