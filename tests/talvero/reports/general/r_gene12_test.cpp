// r_gene12 end to end: records of a year table to the written workbook, read back by an
// independent reader.

#include "talvero/reports/general/r_gene12.h"

#include <gtest/gtest.h>

#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

TEST_F(AttendanceTest, TheExtramuralReportCountsOnlyTheAeRecords) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=105 establec=N", {"DZ000  AE "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 sexo=F edad=105 establec=C", {"DZ000  AE "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 sexo=F edad=105 establec=N")});
  r_gene12(folder.session, "A");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A3"), "s:'NUMERO ATENCIONES Y ACTIVIDADES EXTRAMURALES'");
  EXPECT_EQ(book.cells[0].at("B7"), "s:'ATENCIONES EXTRAMURALES'");
  EXPECT_EQ(book.row(0, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "", "", ""}));
}

}  // namespace
}  // namespace vok::talvero::testing
