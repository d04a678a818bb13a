#include "talvero/framework/record_filter.h"

#include <gtest/gtest.h>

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

std::vector<int> passing_records(xbase::WorkArea& ladata) {
  const dbf::Field num_reg = ladata.table().field("num_reg");
  std::vector<int> out;
  ladata.for_each([&](const dbf::Row& row) { out.push_back(static_cast<int>(row.integer(num_reg))); });
  return out;
}

TEST(PeriodAndScope, EachLevelTestsItsOwnCodesWithinThePeriod) {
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
  ladata.relate(establec, "cod_estab");

  State& state = folder.session.state;
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(c.level);
    state.settings._vmnivel = c.level;
    state._cdisa = c.cdisa;
    state._cred = c.cred;
    state._cmred = c.cmred;
    state._ccodestab = c.ccodestab;
    state._cdpto = c.cdpto;
    state._cprov = c.cprov;
    state._cdist = c.cdist;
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
  EXPECT_THROW(period_and_scope(state, areas.area("ladata").table(), areas.area("establec")), dbf::TableError);
  state.settings._vmnivel = 6;
  EXPECT_NO_THROW(period_and_scope(state, areas.area("ladata").table(), areas.area("establec")));
}

}  // namespace
}  // namespace vok::talvero
