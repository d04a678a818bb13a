// The Form B reports end to end on the per-unit frame: the rows of each scope level, their
// order and counts, the header cells and formats, and the residence edition's rows, read
// back by an independent reader.

#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"
#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2_reshab.h"
#include "tests/talvero/reports/immunization/formb_report_fixture.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Level 2 is a DISA. Each Red is followed by its Microreds and their establishments, and the
// record of 000007000 adds nothing because that unit is in DISA 07.
TEST_F(FormBReportTest, ADisaGivesRedMicroredAndRecodedEstablishmentRows) {
  scope(2, "34");
  folder.session.state._centinombre = "LIMA";
  // A slot is a type letter, a code padded to six characters and a three-character lab value:
  // "D90723 D1 " is D, 90723, D1. Hence "D905850D1 " holds the code 905850, which is not 90585.
  year(2018, {rec("cod_estab=000002345 fecha=2018-03-05 edad=55", {"D90723 D1 "}),
              // only vaccine-like codes: no Microred or establishment row
              rec("cod_estab=000002346 fecha=2018-03-05 edad=55", {"DZ25   D1 ", "D905850D1 "}),
              // a Red whose records all lie outside the period: a row of zeros and nothing below
              rec("cod_estab=000006208 fecha=2018-01-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000007000 fecha=2018-03-05 edad=55", {"D90723 D1 "})});
  r_inmun_fto_b1_b2(folder.session);
  // Stops here if no book was written, since the reads below need it, and prints the statuses to
  // show what the report said instead.
  ASSERT_TRUE(std::filesystem::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2018.XLTX");
  const SheetListing s = sheet();
  // Keys are padded to 20 characters. An establishment is shown as its Microred and its own code
  // without leading zeros, so 000002345 under 340102 becomes "_340102 / 2345".
  EXPECT_EQ(codes(s, "M"), (std::vector<std::string>{"s:'_3401               ' n:1", "s:'_340102             ' n:1",
                                                     "s:'_340102 / 2345      ' n:1", "s:'_3403               ' n:0"}));
  // Columns A to D hold the key and the names of the three levels, each padded to 50. A Red row
  // fills B and puts dashes in the two levels below it.
  EXPECT_EQ(s.row(17, 'D'), (std::vector<std::string>{"s:'_3401               '", fmt::format("s:'{:<50}'", "RED RED UNO"),
                                                      fmt::format("s:'{:<50}'", "----------------------"),
                                                      fmt::format("s:'{:<50}'", "----------------------")}));
  EXPECT_EQ(s.value("C18"), fmt::format("s:'{:<50}'", "MICRORED MR DOS"));
  EXPECT_EQ(s.value("D19"), fmt::format("s:'{:<50}'", "PS DOS MIL"));
  // Counts start in E, so column co-n is sheet column n + 4: co009 is column 13, M, and the last
  // one, co244, is column 248, IN. A column that counted nothing holds 0, while IO lies past the
  // table and stays empty.
  EXPECT_EQ(s.value("IN17"), "n:0");
  EXPECT_EQ(s.value("IO17"), "");
  // The caption names 2019 while the period is in 2018, so it is not built from the period's
  // dates.
  EXPECT_EQ(s.value("B7"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(s.value("B10"), "s:'LIMA'");
  // IN20 is the last column of the last of the four rows, so the format is checked at the far
  // corner of the block; the name columns do not get it.
  for (const char* cell : {"A17", "E17", "IN20"}) EXPECT_TRUE(s.has(cell, kCountFormat)) << cell;
  EXPECT_FALSE(s.has("B17", kCountFormat));
  const std::vector<std::string> widths = {"A:A width=15", "B:B width=40", "C:C width=25", "D:D width=45"};
  // Entries are matched by their beginning, so whatever the reader prints after the width's whole
  // number is not compared.
  for (const std::string& w : widths)
    EXPECT_NE(std::find_if(s.columns.begin(), s.columns.end(), [&](const std::string& c) { return c.starts_with(w); }),
              s.columns.end())
        << w << " in " << ::testing::PrintToString(s.columns);
  // Nothing is left in Temp\ or Datos\ but what was there.
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "scan.dbf"));
}

// Level 5 is an establishment. The rows are the establishments of its Microred, keyed by the full
// nine digits, but only the chosen one's records are counted: 6209 shows 0 despite its dose in the
// period. 2345 belongs to another Red and gets no row.
TEST_F(FormBReportTest, AnEstablishmentListsItsMicroredAndCountsItself) {
  scope(5, "34", "03", "01", "000006208");
  year(2018, {rec("cod_estab=000006208 fecha=2018-03-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000006209 fecha=2018-03-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000002345 fecha=2018-03-05 edad=55", {"D90723 D1 "})});
  r_inmun_fto_b1_b2(folder.session);
  EXPECT_EQ(codes(sheet(), "M"), (std::vector<std::string>{"s:'_000006208          ' n:1", "s:'_000006209          ' n:0"}));
}

// _cnivelactual chooses the breakdown: "A" gives the DISAs 07 and 34, "G" the departments 07 and
// 15. Establishment 6208 lies in DISA 34 and department 15, so the same dose moves from one key to
// the other. The Callao record adds nothing to M.
TEST_F(FormBReportTest, AllOfTheCountryBreaksDownByTheChosenHierarchy) {
  scope(1);
  folder.session.state._centinombre = "- - -";
  year(2017, {rec("cod_estab=000006208 fecha=2017-03-05 edad=55", {"D90723 D1 "}),
              rec("cod_estab=000007000 fecha=2017-03-05 edad=30", {"DZ001  1  "})});
  // The fixture leaves the period in 2018, so it has to move to the year of the table.
  month(2017, 3);
  for (const auto& [hierarchy, rows] :
       {std::pair<std::string, std::vector<std::string>>{"A", {"s:'_07                 ' n:0", "s:'_34                 ' n:1"}},
        {"G", {"s:'_07                 ' n:0", "s:'_15                 ' n:1"}}}) {
    folder.session.state._cnivelactual = hierarchy;
    r_inmun_fto_b1_b2(folder.session);
    EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2017.XLTX");
    const SheetListing s = sheet();
    EXPECT_EQ(codes(s, "M"), rows) << hierarchy;  // co009 counts in M in 2017 too
    // The 2017 table ends at co235, which is column 239, IE.
    EXPECT_EQ(s.value("IE17"), "n:0");
    EXPECT_EQ(s.value("IF17"), "");
    EXPECT_EQ(s.value("B10"), "s:'- - -'");
  }
}

// Up to 2013 one template serves the levels tried. From 2014 to 2016 levels 1 and 5 take the
// Administrativo one and levels 6 and 11 the Ubigeo one, so the cases at 5 and 6 stand on either
// side of the change.
TEST_F(FormBReportTest, TheEarlyErasTakeTheirTemplateAtEachScopeLevel) {
  const struct {
    int year, level;
    const char* name;
  } cases[] = {
      {2012, 2, "201_Reporte_Inmunizaciones_FtoB12013"},
      {2012, 7, "201_Reporte_Inmunizaciones_FtoB12013"},
      {2013, 11, "201_Reporte_Inmunizaciones_FtoB12013"},
      {2015, 1, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2016"},
      {2015, 5, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2016"},
      {2015, 6, "201_Reporte_Inmunizaciones_FtoB1B2(Ubigeo)_2016"},
      {2016, 11, "201_Reporte_Inmunizaciones_FtoB1B2(Ubigeo)_2016"},
  };
  for (const auto& c : cases) {
    year(c.year, {rec(fmt::format("cod_estab=000002345 fecha={}-03-05 edad=55", c.year), {"D90723 D1 "})});
    month(c.year, 3);
    scope(c.level);
    r_inmun_fto_b1_b2(folder.session);
    // The state shows which name was chosen; A1 below shows that the book really came from that
    // file.
    EXPECT_EQ(folder.session.state.arch_xls, std::string(c.name) + ".XLTX") << c.year << " " << c.level;
    EXPECT_EQ(sheet().value("A1"), fmt::format("s:'{}'", c.name));
  }
}

TEST_F(FormBReportTest, TheEarlyErasWriteTheirCountsAndHeaderCells) {
  State& st = folder.session.state;
  st._centinombre = "LIMA";
  // A district of 2016: the place names in J6, J7 and P8, B7 as the template has it.
  scope(8);
  // A district scope is given by these codes, which form the row key 150101 checked below.
  st._cdpto = "15", st._cprov = "01", st._cdist = "01";
  st.nom_dpto = "LIMA", st.nom_prov = "LIMA", st.nom_dist = "CERCADO";
  // Both codes count in co009, so this one record gives 2.
  year(2016, {rec("cod_estab=000002345 fecha=2016-03-05 edad=55", {"D90723 D1 ", "DZ276  D1 "})});
  month(2016, 3);
  r_inmun_fto_b1_b2(folder.session);
  SheetListing s = sheet();
  EXPECT_EQ(codes(s, "M"), std::vector<std::string>{"s:'_150101             ' n:2"});  // co009
  // In these eras the period caption goes to B6; from 2017 it is in B7.
  EXPECT_EQ(s.value("B6"), fmt::format("s:'{}'", st._cperiodo));
  EXPECT_EQ(s.value("J6"), "s:'LIMA'");
  EXPECT_EQ(s.value("J7"), "s:'LIMA'");
  EXPECT_EQ(s.value("P8"), "s:'CERCADO'");
  EXPECT_EQ(s.value("B7"), "s:'del modelo'");
  EXPECT_EQ(s.value("B10"), "");
  // co191 is the last column here: 191 + 4 = 195, GM.
  EXPECT_EQ(s.value("GM17"), "n:0");
  EXPECT_EQ(s.value("GN17"), "");
  for (const char* cell : {"A17", "E17", "GM17"}) EXPECT_TRUE(s.has(cell, kCountFormat)) << cell;
  // Captures s by reference, so after s is assigned again below the same lambda looks at the 2013
  // sheet.
  const auto has_column = [&](const std::string& w) {
    return std::any_of(s.columns.begin(), s.columns.end(), [&](const std::string& c) { return c.starts_with(w); });
  };
  // The reader joins equal columns: the counts are E to GM, width 6.
  EXPECT_TRUE(has_column("E:GM width=6.")) << ::testing::PrintToString(s.columns);
  // A DISA in 2013: the entity in B7, no place names; the same dose counts in co013 (Q).
  std::filesystem::remove(out());
  scope(2, "34");
  year(2013, {rec("cod_estab=000002345 fecha=2013-03-05 edad=55", {"D90723 D1 "})});
  month(2013, 3);
  r_inmun_fto_b1_b2(folder.session);
  s = sheet();
  // co013 is column 17, Q.
  EXPECT_EQ(codes(s, "Q"), (std::vector<std::string>{"s:'_3401               ' n:1", "s:'_340102             ' n:1",
                                                     "s:'_340102 / 2345      ' n:1"}));
  EXPECT_EQ(s.value("B6"), fmt::format("s:'{}'", st._cperiodo));
  EXPECT_EQ(s.value("B7"), "s:'LIMA'");
  EXPECT_EQ(s.value("J6"), "");
  // The 2013 table ends at co135, column 139, EI.
  EXPECT_EQ(s.value("EI17"), "n:0");
  EXPECT_EQ(s.value("EJ17"), "");
  EXPECT_TRUE(has_column("E:EI width=6.")) << ::testing::PrintToString(s.columns);
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "scan.dbf"));
}

// Level 3 is a Red. It selects records by establishment, while the rows are the districts where
// the patients live. The 6208 record is from another Red and is left out. The February record
// still gets district 150101 listed and counted, but it lies outside the period, so that district
// ends at zero and no row is written.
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
  // FV is co174 and FR is co170; both look at the 90657 dose with marker G.
  EXPECT_EQ(s.value("FV17"), "n:1");
  EXPECT_EQ(s.value("FR17"), "n:0");  // co170 counts no group marker here
  // One status per listed row, in row order: the districts of the Red's patients.
  std::vector<std::string> counting;
  // Other statuses are passed over, so only the counting messages and their order are compared.
  for (const std::string& t : folder.ui.statuses)
    if (t.starts_with("Contabilizando")) counting.push_back(t);
  EXPECT_EQ(counting, (std::vector<std::string>{"Contabilizando casos de : LIMA - LIMA - CERCADO",
                                                "Contabilizando casos de : LIMA - LIMA - ATE"}));
}

// Level 6 is a department. Counting goes by residence, so the two records of establishment 6208
// land in different provinces: Lima sums 150101 and 150102 to 2, and Huaura has 1.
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

// At these levels the record in the period gives no row, yet the book is still written with its
// heading.
TEST_F(FormBReportTest, TheResidenceEditionHasNoRowsAtTheOtherLevelsAndNoFormBefore2017) {
  year(2018, {rec("cod_estab=000002345 fecha=2018-03-05 edad=55", {"D90723 D1 "})});
  for (const int level : {1, 9, 10, 11}) {
    scope(level);
    r_inmun_fto_b1_b2_reshab(folder.session);
    const SheetListing s = sheet();
    EXPECT_TRUE(codes(s).empty()) << level;
    EXPECT_EQ(s.value("B7"), "s:'01-31 MARZO 2019'");
  }
  // The loop above left a book behind; without this removal the last check would fail.
  std::filesystem::remove(out());
  scope(2, "34");
  month(2016, 3);
  // The comparisons below take the whole lists, so messages and waits of the earlier runs must go
  // first.
  folder.ui.statuses.clear();
  folder.ui.waits.clear();
  r_inmun_fto_b1_b2_reshab(folder.session);
  // No template name exists for 2016 here, so both messages lack one. The two extensions are tried
  // in turn, with a wait of 10 after each message.
  EXPECT_EQ(folder.ui.statuses, (std::vector<std::string>{"No existe el archivo .XLTX", "No existe el archivo .XLT"}));
  EXPECT_EQ(folder.ui.waits, (std::vector<int>{10, 10}));
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
