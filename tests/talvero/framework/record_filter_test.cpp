/*
 * Runs the period, scope and report filters over small year tables and compares the num_reg values
 * that stay visible in ladata with expected lists. Each filtering test writes its catalogs and
 * 2019 records into a program folder, fills the session's state, opens the tables and then reads
 * through the filter in force. The period is not set here, so it comes with the program folder.
 * Scope levels are tested on kRecords, the single filters on FilterFixture. The last test needs no
 * tables: it checks the criteria text built from the settings and the main window's board.
 */
#include "talvero/framework/record_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "program_folder.h"
#include "talvero/framework/opener.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using testing::ProgramFolder;

// Establishments: 1 and 2 in DISA 01 Red 01 (Microred 01 and 02), 3 in DISA 01 Red 02,
// all three in department 15; 4 in DISA 02 and department 16.
const std::vector<std::string> kEstablec = {
    "000000001||01|01|01||||15|01|01|2|1",
    "000000002||01|01|02||||15|01|02|2|1",
    "000000003||01|02|01||||15|02|01|2|1",
    "000000004||02|01|01||||16|01|01|2|1",
};

// num_reg 1-5 lie in March 2019 (2 on its last day), 6 and 7 just outside it. Record 4 is
// of a department-16 establishment with a patient living in 15; record 5's establishment
// is in no catalog row.
const std::vector<fixtures::Line> kRecords = {
    rec("num_reg=1 cod_estab=000000001 fecha=2019-03-01 cod_dpto=15 cod_prov=01 cod_dist=01"),
    rec("num_reg=2 cod_estab=000000002 fecha=2019-03-31 cod_dpto=15 cod_prov=01 cod_dist=02"),
    rec("num_reg=3 cod_estab=000000003 fecha=2019-03-15 cod_dpto=15 cod_prov=02 cod_dist=01"),
    rec("num_reg=4 cod_estab=000000004 fecha=2019-03-10 cod_dpto=15 cod_prov=01 cod_dist=01"),
    rec("num_reg=5 cod_estab=000000099 fecha=2019-03-05 cod_dpto=16 cod_prov=01 cod_dist=01"),
    rec("num_reg=6 cod_estab=000000001 fecha=2019-04-01 cod_dpto=15 cod_prov=01 cod_dist=01"),
    rec("num_reg=7 cod_estab=000000001 fecha=2019-02-28 cod_dpto=15 cod_prov=01 cod_dist=01"),
};

struct ScopeCase {
  int level;
  // Codes of the level; every other code keeps a value no row has, so that a term of
  // another level would show as missing rows.
  std::string cdisa = "99", cred = "99", cmred = "99", ccodestab = "999999999", cdpto = "99", cprov = "99",
              cdist = "99";
  std::vector<int> passing;  // num_reg
};

// Walks the area rather than the table, so the filter set on it decides which rows are reached.
// The result keeps the order of the walk, and the expected lists are compared with that order.
std::vector<int> passing_records(xbase::WorkArea& ladata) {
  const dbf::Field num_reg = ladata.table().field("num_reg");
  std::vector<int> out;
  ladata.for_each([&](const dbf::Row& row) { out.push_back(static_cast<int>(row.integer(num_reg))); });
  return out;
}

TEST(PeriodAndScope, EachLevelTestsItsOwnCodesWithinThePeriod) {
  // Levels 6 and 9 show the difference between care and residence: with department 15, level 6
  // reads the establishment's department and takes 1, 2 and 3, while level 9 reads the record's
  // own cod_dpto and adds 4. Record 5 passes at level 1 alone, since it has no establishment row
  // and its patient lives in 16.
  const std::vector<ScopeCase> cases = {
      {.level = 1, .passing = {1, 2, 3, 4, 5}},
      {.level = 2, .cdisa = "01", .passing = {1, 2, 3}},
      {.level = 3, .cdisa = "01", .cred = "01", .passing = {1, 2}},
      {.level = 4, .cdisa = "01", .cred = "01", .cmred = "02", .passing = {2}},
      {.level = 5, .ccodestab = "000000004", .passing = {4}},
      {.level = 6, .cdpto = "15", .passing = {1, 2, 3}},
      {.level = 7, .cdpto = "15", .cprov = "01", .passing = {1, 2}},
      {.level = 8, .cdpto = "15", .cprov = "01", .cdist = "02", .passing = {2}},
      {.level = 9, .cdpto = "15", .passing = {1, 2, 3, 4}},
      {.level = 10, .cdpto = "15", .cprov = "01", .passing = {1, 2, 4}},
      {.level = 11, .cdpto = "15", .cprov = "01", .cdist = "01", .passing = {1, 4}},
  };
  ProgramFolder folder;
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, kRecords);
  testing::write_indexed(folder.datos() / "establec.dbf", testing::establec_fields(), kEstablec, "cod_estab");
  ASSERT_TRUE(opendbf(folder.session, "vok"));
  ASSERT_TRUE(opendbf(folder.session, "establec"));
  xbase::WorkArea& ladata = folder.session.areas.area("ladata");
  xbase::WorkArea& establec = folder.session.areas.area("establec");
  // Keeps establec on the establishment of the current ladata row. The terms for DISA, Red,
  // Microred and the establishment's department read that row, so without the relation they would
  // test the same establishment for each record.
  ladata.relate(establec, "cod_estab");

  State& state = folder.session.state;
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(c.level);
    state.settings._vmnivel = c.level;
    // All seven codes are assigned in each round, so no code of the previous case can stay behind
    // and let rows through.
    state._cdisa = c.cdisa;
    state._cred = c.cred;
    state._cmred = c.cmred;
    state._ccodestab = c.ccodestab;
    state._cdpto = c.cdpto;
    state._cprov = c.cprov;
    state._cdist = c.cdist;
    // The condition is built after the state holds this case's codes and takes the place of the
    // previous one. Were the filters to add up, level 5 would take nothing, because the level 4
    // filter before it refuses record 4.
    ladata.set_filter(period_and_scope(state, ladata.table(), establec));
    EXPECT_EQ(passing_records(ladata), c.passing);
  }
}

TEST(PeriodAndScope, ResidenceLevelsNeedTheResidenceFields) {
  ProgramFolder folder;
  fixtures::write_year_table(folder.year_folder(2019), "cod", 2019, {rec("")});
  testing::write_indexed(folder.datos() / "establec.dbf", testing::establec_fields(), kEstablec, "cod_estab");
  ASSERT_TRUE(opendbf(folder.session, "cod"));
  ASSERT_TRUE(opendbf(folder.session, "establec"));
  State& state = folder.session.state;
  state.settings._vmnivel = 9;
  state._cdpto = "15";
  xbase::WorkAreas& areas = folder.session.areas;
  // The error comes from building the condition, before a row is read: the cod year table has no
  // residence fields for level 9 to look up.
  EXPECT_THROW(period_and_scope(state, areas.area("ladata").table(), areas.area("establec")), dbf::TableError);
  // With the same department code, level 6 takes the department from establec, so the missing
  // fields of the year table do not matter.
  state.settings._vmnivel = 6;
  EXPECT_NO_THROW(period_and_scope(state, areas.area("ladata").table(), areas.area("establec")));
}

// Establishments: 1 hospital of sector 1, 2 health centre of sector 2, 3 of sector 0.
// Staff: A a doctor (group 43), B group 23. Ethnicities 80 (group 08) and 81 (group 09).
struct FilterFixture {
  // Only writes the files and opens nothing, so a test can change the settings before it opens the
  // tables.
  FilterFixture() {
    testing::write_record_catalogs(folder,
                                   {"000000001|H UNO|01|01|01|||||||1|1", "000000002|CS DOS|01|01|02|||||||2|2",
                                    "000000003|PS TRES|01|01|02|||||||3|0"},
                                   {"80|MESTIZO|08", "81|QUECHUA|09"},
                                   {"AAAAAAAAAAA|ANA|43", "BBBBBBBBBBB|BETO|23"});
    // Record 4 tells the terms apart: its establishment and its staff code are in no catalog, so
    // terms that go through those rows refuse it, while terms on its care unit or ethnicity still
    // take it.
    fixtures::write_year_table(
        folder.year_folder(2019), "vok", 2019,
        {rec("num_reg=1 cod_estab=000000001 fecha=2019-03-02 cod_servsa=301203 plaza=AAAAAAAAAAA cod_fina=02 cod_etni=80"),
         rec("num_reg=2 cod_estab=000000002 fecha=2019-03-03 cod_servsa=301204 plaza=BBBBBBBBBBB cod_fina=03 cod_etni=81"),
         rec("num_reg=3 cod_estab=000000003 fecha=2019-03-04 cod_servsa=301203 plaza=AAAAAAAAAAA cod_fina=02 cod_etni=81"),
         rec("num_reg=4 cod_estab=000000099 fecha=2019-03-05 cod_servsa=301203 plaza=CCCCCCCCCCC cod_fina=02 cod_etni=80")});
  }
  Settings& settings() { return folder.session.state.settings; }

  ProgramFolder folder;
};

// Each filter alone; FilterCad adds the sector-all term, which drops establishment 3
// (sector 0) and record 4 (no establishment), while f_Validado has no sector-all term.
TEST(RecordFilters, EachFilterAloneUnderFilterCadAndValidado) {
  // One filter and its two results: filter_cad under the filter that AbrirBD leaves on ladata,
  // validado once f_Validado has taken its place.
  struct Case {
    const char* name;
    std::function<void(Settings&)> set;
    std::vector<int> filter_cad;
    std::vector<int> validado;
  };
  // For care unit 301203, records 1, 3 and 4 match and f_Validado takes all three; FilterCad then
  // loses 3 and 4 to the sector-all term. Choosing sector 2 gives the same record in both columns,
  // because that term is part of both.
  const std::vector<Case> cases = {
      {"all", [](Settings&) {}, {1, 2}, {1, 2, 3, 4}},
      {"type", [](Settings& s) { s._vmtipoestablecimiento = "1"; }, {1}, {1}},
      {"care unit", [](Settings& s) { s._vmservicio = "301203"; }, {1}, {1, 3, 4}},
      {"group", [](Settings& s) { s._vmgrupoprofesional = "23"; }, {2}, {2}},
      {"staff", [](Settings& s) { s._vmpersonal = "AAAAAAAAAAA"; }, {1}, {1, 3}},
      {"doctors", [](Settings& s) { s._vmgrupomedicos = true; }, {1}, {1, 3}},
      {"financer", [](Settings& s) { s._vmfinanciador = "03"; }, {2}, {2}},
      {"ethnic group", [](Settings& s) { s._vmgrupoetnico = "09"; }, {2}, {2, 3}},
      {"ethnicity", [](Settings& s) { s._vmetnia = "80"; }, {1}, {1, 4}},
      {"sector", [](Settings& s) { s._vmambitoeess = "2"; }, {2}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case starts from default settings, so exactly one filter is active at
    // a time.
    FilterFixture f;
    c.set(f.settings());
    // The settings must be in place before this call, since the first expectation reads ladata
    // through the filter set while opening.
    ASSERT_TRUE(AbrirBD(f.folder.session, "vok"));
    xbase::WorkArea& ladata = f.folder.session.areas.area("ladata");
    EXPECT_EQ(passing_records(ladata), c.filter_cad);
    ladata.set_filter(f_Validado(f.folder.session));
    EXPECT_EQ(passing_records(ladata), c.validado);
    CerrarBD(f.folder.session);
  }
}

TEST(RecordFilters, ResidenceReportsKeepTheAdministrativeScopeAndNoSector) {
  FilterFixture f;
  State& state = f.folder.session.state;
  f.settings()._vmambitoeess = "2";
  f.settings()._vmnivel = 4;
  state._cdisa = "01";
  state._cred = "01";
  state._cmred = "02";
  ASSERT_TRUE(AbrirBD(f.folder.session, "vok"));
  xbase::WorkArea& ladata = f.folder.session.areas.area("ladata");
  ladata.set_filter(FilterCadResHab(f.folder.session));
  // Establishments 2 and 3 are in Microred 02. A sector term for "2" would drop 3, whose sector is
  // 0, so its presence shows that the sector setting is ignored.
  EXPECT_EQ(passing_records(ladata), (std::vector<int>{2, 3}));
  f.settings()._vmnivel = 6;  // geographic scopes are no term here
  state._cdpto = "99";
  // The condition has to be built again after the level changes. No establishment here has
  // department 99, so a department term would leave no records instead of all four.
  ladata.set_filter(FilterCadResHab(f.folder.session));
  EXPECT_EQ(passing_records(ladata), (std::vector<int>{1, 2, 3, 4}));
}

TEST(RecordFilters, SetFilterXFiltersByPeriodAndScopeOnly) {
  FilterFixture f;
  f.settings()._vmservicio = "301204";  // no term of SetFilterX
  f.settings()._vmnivel = 5;
  f.folder.session.state._ccodestab = "000000003";
  ASSERT_TRUE(opendbf(f.folder.session, "vok"));
  SetFilterX(f.folder.session);
  xbase::WorkArea& ladata = f.folder.session.areas.area("ladata");
  EXPECT_EQ(f.folder.session.areas.current_number(), 1);
  // Record 3 has care unit 301203, not the 301204 in the settings, and still passes because its
  // establishment is the one chosen at level 5.
  EXPECT_EQ(passing_records(ladata), std::vector<int>{3});
}

TEST(CriteriaLine, NamesTheActiveFiltersFromTheBoard) {
  ProgramFolder folder;
  Settings& s = folder.session.state.settings;
  MainWindowModel& board = folder.session.board;
  board.txtEdad = "Según ETAPAS DE VIDA";
  // Age and scope appear with no filter set, and an untouched comboAmbito reads as all
  // establishments.
  EXPECT_EQ(f_DescCriterio(folder.session), "Edad Según ETAPAS DE VIDA /  Ambito : TODOS LOS EE.SS ; ");

  s._vmtipoestablecimiento = "1";
  board.cboTipoEstablecimiento = "1";
  s._vmservicio = "301203";
  board.txtUPS = "MEDICINA GENERAL";
  s._vmfinanciador = "02";
  board.txtFinanciador = "SIS";
  // The scope text follows this box on the board; the sector setting itself is left alone
  // throughout the test.
  board.comboAmbito = "1";
  EXPECT_EQ(f_DescCriterio(folder.session),
            " SOLO HOSPITALES; UPS MEDICINA GENERAL; Edad Según ETAPAS DE VIDA; Financiador SIS /  Ambito : TEKAR ; ");

  // Set last, yet the staff text is expected between age and financer: the parts keep a fixed
  // order, whatever order they were chosen in.
  s._vmgrupomedicos = true;
  board.txtPersonal = "Solo MEDICOS";
  s._vmetnia = "80";
  board.txtEtnia = "MESTIZO";
  board.comboAmbito = "";
  EXPECT_EQ(f_DescCriterio(folder.session),
            " SOLO HOSPITALES; UPS MEDICINA GENERAL; Edad Según ETAPAS DE VIDA; Personal Solo MEDICOS; "
            "Financiador SIS; Etnia MESTIZO /  Ambito : TODOS LOS EE.SS ; ");
}

}  // namespace
}  // namespace vok::talvero
