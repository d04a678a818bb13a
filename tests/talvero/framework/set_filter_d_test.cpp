/*
 * Checks that SetFilterD filters the table already open in area 11 by period and scope, opening
 * establec in area 21 by itself. The caller has to open area 11 first; otherwise it throws.
 */
#include "talvero/framework/set_filter_d.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "program_folder.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

TEST(SetFilterD, FiltersArea11ByPeriodAndScopeThroughEstablecInArea21) {
  testing::ProgramFolder folder;
  testing::write_indexed(folder.datos() / "establec.dbf", testing::establec_fields(),
                         {"000000001||01|01|01", "000000002||02|01|01"}, "cod_estab");
  const auto table = fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                                                {rec("num_reg=1 cod_estab=000000002 fecha=2019-03-02"),
                                                 rec("num_reg=2 cod_estab=000000001 fecha=2019-03-02"),
                                                 rec("num_reg=3 cod_estab=000000001 fecha=2019-05-02")});
  xbase::WorkAreas& areas = folder.session.areas;
  areas.open(11, table, "datos");
  // Selects another area, so that finding 11 selected afterwards is the work of SetFilterD.
  areas.select(2);
  folder.session.state.settings._vmnivel = 2;
  folder.session.state._cdisa = "01";

  SetFilterD(folder.session);
  EXPECT_EQ(areas.current_number(), 11);
  EXPECT_EQ(areas.area_of("establec"), 21);
  xbase::WorkArea& data = areas.area(11);
  // Row numbers start at 0. Record 0 is in DISA 02 and record 2 in May, so the area stands on
  // record 1, the only one counted.
  EXPECT_EQ(data.recno(), 1u);
  EXPECT_EQ(data.count(), 1u);
}

TEST(SetFilterD, NeedsATableInArea11) {
  testing::ProgramFolder folder;
  EXPECT_THROW(SetFilterD(folder.session), std::logic_error);
}

}  // namespace
}  // namespace vok::talvero
