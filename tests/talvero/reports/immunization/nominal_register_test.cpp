// The nominal vaccination register end to end: the person rows dated by each era's Form B
// rules, which record's date a column keeps, the identity numbers passed over, the labels
// from the residence catalogs and the heading cells by scope level, read back by an
// independent reader.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/reports/immunization/r_inmun_fto_a1_a2.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

class NominalRegisterTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    write_record_catalogs(folder,
                          {"000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|01|01|2|1",
                           "000002345|PS DOS MIL|34|01|02|LIMA|RED UNO|MR DOS|15|01|02|3|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDpto, {"15|LIMA"});
    catalog(kProv, {"15|01|LIMA|LIMA"});
    catalog(kDist, {"15|01|01|LIMA|LIMA|CERCADO DE LIMA CON NOMBRE DE CUARENTA"});
    std::filesystem::create_directories(folder.root() / "Plantillas");
    for (const char* year : {"2017", "2018"}) {
      workbook::Workbook model;
      model.add_sheet("Registro A1-A2").set_text(12, 1, "Ubigeo / Establecimiento");
      model.add_sheet("Fuera de Esquema").set_text(1, 1, "FUERA DE ESQUEMA");
      workbook::write_xlsx(folder.root() / "Plantillas" / fmt::format("201_Reporte_Inmunizaciones_FtoA1A2_{}.XLTX", year),
                           model);
    }
    period(2018, 5, 1, 2018, 5, 31);
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) {
    write_indexed(folder.datos() / fmt::format("{}.dbf", c.name), field_defs(c), rows, c.key);
  }
  void period(int y1, int m1, int d1, int y2, int m2, int d2) {
    folder.set_period(dbf::Date::from_ymd(y1, m1, d1), dbf::Date::from_ymd(y2, m2, d2));
  }
  void year(int y, const std::vector<fixtures::Line>& rows) {
    std::filesystem::create_directories(folder.year_folder(y));
    fixtures::write_year_table(folder.year_folder(y), "vok", y, rows);
  }
  SheetListing first_sheet() {
    r_inmun_fto_a1_a2(folder.session);
    EXPECT_TRUE(std::filesystem::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheet_names(sheets), (std::vector<std::string>{"Registro A1-A2", "Fuera de Esquema"}));
    return sheets.front();
  }
  // Column B (the identity number) of the person rows.
  static std::vector<std::string> persons(const SheetListing& s) {
    std::vector<std::string> out;
    for (int r = 13; !s.value(fmt::format("B{}", r)).empty(); ++r) out.push_back(s.value(fmt::format("B{}", r)));
    return out;
  }
};

TEST_F(NominalRegisterTest, ABoosterAtFourYearsDatesItsColumnOf2018) {
  year(2018, {rec("fecha=2018-05-10 dni=12345678 edad=104 cod_etni=", {"D90712 DA "})});
  const SheetListing s = first_sheet();
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoA1A2_2018.XLTX");
  EXPECT_EQ(s.row(13, 'E'), (std::vector<std::string>{"s:'150101 / 6208'", "s:'12345678'", "s:'LIMA'", "s:'LIMA'",
                                                       "s:'CERCADO DE LIMA CON NOMBRE DE'"}));
  EXPECT_EQ(s.value("DN13"), "s:'10-05-2018'");  // col113
  EXPECT_EQ(s.value("DQ13"), "");                // col116: no rule from 2018
  EXPECT_EQ(persons(s).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "scan.dbf"));
}

TEST_F(NominalRegisterTest, TheStartMonthOf2017SendsTheBoosterToOneColumnOrTheOther) {
  year(2017, {rec("fecha=2017-09-10 dni=12345678 edad=104", {"D90712 DA "})});
  for (const auto& [start_month, written, blank] :
       {std::tuple{8, "DJ13", "DM13"}, std::tuple{7, "DM13", "DJ13"}}) {
    period(2017, start_month, 1, 2017, 12, 31);
    const SheetListing s = first_sheet();
    EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoA1A2_2017.XLTX");
    EXPECT_EQ(s.value(written), "s:'10-09-2017'") << start_month;
    EXPECT_EQ(s.value(blank), "") << start_month;
  }
}

TEST_F(NominalRegisterTest, AColumnKeepsTheDateOfTheRecordStoredLast) {
  // Pneumococcal first dose at 2-11 months is col020 (Y).
  year(2018, {rec("fecha=2018-05-20 dni=11111111 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-03 dni=11111111 cod_estab=000002345 cod_dist=09 edad=55", {"DZ238  D1 "}),
              // a record that fires no rule makes no row
              rec("fecha=2018-05-03 dni=22222222 edad=55", {"D90669 7  "})});
  const SheetListing s = first_sheet();
  EXPECT_EQ(persons(s), (std::vector<std::string>{"s:'11111111'"}));
  EXPECT_EQ(s.value("Y13"), "s:'03-05-2018'");
  EXPECT_EQ(s.value("A13"), "s:'150101 / 6208'");  // labelled from the record that made the row
}

TEST_F(NominalRegisterTest, IdentityNumbersOfZerosAreSkippedAndUnknownResidencesHaveNoNames) {
  year(2018, {rec("fecha=2018-05-10 dni=00000000 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 dni=X00000000 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 dni=0000000012 cod_dpto=99 cod_prov=88 cod_dist=77 edad=55", {"D90669 1  "}),
              // a code that only begins with a listed one is not in the extract
              rec("fecha=2018-05-10 dni=33333333 edad=55", {"D906690D1 "})});
  const SheetListing s = first_sheet();
  EXPECT_EQ(persons(s), (std::vector<std::string>{"s:'X00000000'", "s:'0000000012'"}));
  EXPECT_EQ(s.row(14, 'E'), (std::vector<std::string>{"s:'998877 / 6208'", "s:'0000000012'", "", "", ""}));
}

TEST_F(NominalRegisterTest, HeadingCellsFollowTheScopeLevel) {
  year(2018, {});
  State& state = folder.session.state;
  state.nom_dpto = "LIMA", state.nom_prov = "HUAURA", state.nom_dist = "HUACHO";
  for (const auto& [level, cells] :
       {std::pair<int, std::vector<std::string>>{8, {"s:'LIMA'", "s:'HUAURA'", "s:'HUACHO'"}},
        {7, {"s:'LIMA'", "s:'HUAURA'", ""}},
        {5, {"", "", ""}},
        {9, {"", "", ""}}}) {
    state.settings._vmnivel = level;
    state._cdpto = "15", state._cprov = "02", state._cdist = "01", state._ccodestab = "000006208";
    const SheetListing s = first_sheet();
    EXPECT_EQ(s.value("B5"), "s:'01-31 MARZO 2019'") << level;
    EXPECT_EQ(s.value("C6"), "s:'CS UNO'") << level;
    EXPECT_EQ((std::vector<std::string>{s.value("J5"), s.value("J6"), s.value("P6")}), cells) << level;
    EXPECT_TRUE(persons(s).empty());
  }
}

TEST_F(NominalRegisterTest, AYearNeverImportedGivesNoWorkbook) {
  r_inmun_fto_a1_a2(folder.session);
  EXPECT_FALSE(std::filesystem::exists(out()));
  EXPECT_NE(std::find(folder.ui.statuses.begin(), folder.ui.statuses.end(), "El Año 2018, no ha sido importado ni procesado"),
            folder.ui.statuses.end())
      << ::testing::PrintToString(folder.ui.statuses);
}

}  // namespace
}  // namespace vok::talvero::testing
