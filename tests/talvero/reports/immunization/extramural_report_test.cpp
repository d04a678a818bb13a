// The extramural Form B reports end to end: the title cell of each era, the extract without
// Z274 and Z276 in the scope edition, the residence edition's rows, read back by an
// independent reader.

#include "talvero/framework/opener.h"
#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"
#include "talvero/reports/immunization/formb_extramural/r_inmun_fto_b1_b2_reshab_ve.h"
#include "talvero/reports/immunization/formb_extramural/r_inmun_ve_b1_b2.h"
#include "tests/talvero/reports/immunization/formb_report_fixture.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

constexpr std::string_view kTitle = "s:'VACUNACIÓN EXTRAMURAL'";

using ExtramuralReportTest = FormBReportTest;

TEST_F(ExtramuralReportTest, TheScopeEditionTitlesEachErasTemplate) {
  State& st = folder.session.state;
  st._centinombre = "LIMA";
  scope(2, "34");
  // 2015: the regular form and rules (a plain mark counts), the title in I3.
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 edad=55", {"D90723 1  "})});
  month(2015, 3);
  r_inmun_ve_b1_b2(folder.session);
  EXPECT_EQ(st.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2016.XLTX");
  SheetListing s = sheet();
  EXPECT_EQ(codes(s, "M"), (std::vector<std::string>{"s:'_3401               ' n:1", "s:'_340102             ' n:1",
                                                     "s:'_340102 / 2345      ' n:1"}));
  EXPECT_EQ(s.value("I3"), kTitle);
  EXPECT_EQ(s.value("B6"), fmt::format("s:'{}'", st._cperiodo));
  EXPECT_EQ(s.value("B7"), "s:'LIMA'");
  EXPECT_EQ(s.value("O7"), "");
  // 2013: its one template, the title in I3 as well.
  std::filesystem::remove(out());
  year(2013, {rec("cod_estab=000002345 fecha=2013-03-05 edad=15", {"P90585 D1 "})});
  month(2013, 3);
  r_inmun_ve_b1_b2(folder.session);
  EXPECT_EQ(st.arch_xls, "201_Reporte_Inmunizaciones_FtoB12013.XLTX");
  s = sheet();
  EXPECT_EQ(s.value("I3"), kTitle);
  EXPECT_EQ(s.value("F19"), "n:1");  // co002 of the establishment
  // 2017 and 2018: O7, the period in B7 and the entity in B10; 2017 writes up to IE.
  for (const int y : {2017, 2018}) {
    std::filesystem::remove(out());
    year(y, {rec(fmt::format("cod_estab=000002345 fecha={}-03-05 edad=15", y), {"D90585 D1 ", "DZ232  D1 "})});
    month(y, 3);
    r_inmun_ve_b1_b2(folder.session);
    EXPECT_EQ(st.arch_xls, fmt::format("201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_{}.XLTX", y));
    s = sheet();
    EXPECT_EQ(codes(s, "F").back(), "s:'_340102 / 2345      ' n:2") << y;
    EXPECT_EQ(s.value("O7"), kTitle);
    EXPECT_EQ(s.value("B7"), fmt::format("s:'{}'", st._cperiodo));
    EXPECT_EQ(s.value("B10"), "s:'LIMA'");
    EXPECT_EQ(s.value("I3"), "");
    EXPECT_EQ(s.value(y == 2017 ? "IE17" : "IN17"), "n:0");
    EXPECT_EQ(s.value(y == 2017 ? "IF17" : "IO17"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "scan.dbf"));
  // The regular edition keeps the title cell empty.
  std::filesystem::remove(out());
  r_inmun_fto_b1_b2(folder.session);
  EXPECT_EQ(sheet().value("O7"), "");
}

TEST_F(ExtramuralReportTest, AZ276DoseCountsInTheScopeEditionOnlyBesideAnExtractCode) {
  scope(5, "34", "03", "01", "000006208");
  const struct {
    std::vector<std::string> slots;
    std::vector<std::string> scope_rows, residence_rows;  // by co009 (M)
  } cases[] = {
      {{"DZ276  D1 "}, {"s:'_000006208          ' n:0"}, {"s:'_150201             ' n:1"}},
      {{"DZ276  D1 ", "D90585 D1 "}, {"s:'_000006208          ' n:1"}, {"s:'_150201             ' n:1"}},
  };
  for (const auto& c : cases) {
    year(2018, {rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=02 cod_dist=01", c.slots)});
    r_inmun_ve_b1_b2(folder.session);
    EXPECT_EQ(codes(sheet(), "M"), c.scope_rows) << c.slots.size();
    std::filesystem::remove(out());
    r_inmun_fto_b1_b2_reshab_ve(folder.session);
    EXPECT_EQ(codes(sheet(), "M"), c.residence_rows) << c.slots.size();
    std::filesystem::remove(out());
  }
}

TEST_F(ExtramuralReportTest, TheResidenceEditionWritesTheCountedDistrictsOfItsPatients) {
  // An establishment: the Microred's other patients list their district but count nowhere;
  // blank residence fields make a row of their own with blank names.
  scope(5, "34", "03", "01", "000006208");
  year(2018, {rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=01", {"D90723 D1 "}),
              rec("cod_estab=000006209 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=02", {"D90723 D1 "}),
              rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto= cod_prov= cod_dist=", {"D90723 D1 "}),
              // a plain mark counts nowhere from 2017
              rec("cod_estab=000006208 fecha=2018-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=03", {"D90723 1  "})});
  r_inmun_fto_b1_b2_reshab_ve(folder.session);
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Reshab)_2018.XLTX");
  SheetListing s = sheet();
  EXPECT_EQ(codes(s, "M"), (std::vector<std::string>{"s:'_                   ' n:1", "s:'_150101             ' n:1"}));
  EXPECT_EQ(s.row(17, 'D'), (std::vector<std::string>{"s:'_                   '", fmt::format("s:'{:50}'", ""),
                                                      fmt::format("s:'{:50}'", ""), fmt::format("s:'{:50}'", "")}));
  EXPECT_EQ(s.value("O7"), kTitle);
  // A department: each province row sums its districts, in 2017 up to IE.
  std::filesystem::remove(out());
  scope(6);
  folder.session.state._cdpto = "15";
  folder.session.state.nom_dpto = "LIMA";
  year(2017, {rec("cod_estab=000002345 fecha=2017-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=01", {"D90723 D1 "}),
              rec("cod_estab=000006208 fecha=2017-03-05 edad=55 cod_dpto=15 cod_prov=01 cod_dist=02", {"DZ276  D1 "}),
              rec("cod_estab=000006208 fecha=2017-03-05 edad=55 cod_dpto=15 cod_prov=02 cod_dist=01", {"D90723 D1 "})});
  month(2017, 3);
  r_inmun_fto_b1_b2_reshab_ve(folder.session);
  s = sheet();
  EXPECT_EQ(codes(s, "M"), (std::vector<std::string>{"s:'_1501               ' n:2", "s:'_150101             ' n:1",
                                                     "s:'_150102             ' n:1", "s:'_1502               ' n:1",
                                                     "s:'_150201             ' n:1"}));
  EXPECT_EQ(s.value("O7"), kTitle);
  EXPECT_EQ(s.value("B10"), "s:'LIMA'");
  EXPECT_EQ(s.value("IE17"), "n:0");
  EXPECT_EQ(s.value("IF17"), "");
}

TEST_F(ExtramuralReportTest, TheResidenceEditionHasNoFormBefore2017) {
  year(2016, {rec("cod_estab=000002345 fecha=2016-03-05 edad=55", {"D90723 D1 "})});
  scope(2, "34");
  month(2016, 3);
  folder.ui.statuses.clear();
  folder.ui.waits.clear();
  r_inmun_fto_b1_b2_reshab_ve(folder.session);
  EXPECT_EQ(folder.ui.statuses, (std::vector<std::string>{"No existe el archivo .XLTX", "No existe el archivo .XLT"}));
  EXPECT_EQ(folder.ui.waits, (std::vector<int>{10, 10}));
  EXPECT_FALSE(std::filesystem::exists(out()));
  EXPECT_FALSE(folder.session.areas.area(kLadataArea).is_open());
}

}  // namespace
}  // namespace vok::talvero::testing
