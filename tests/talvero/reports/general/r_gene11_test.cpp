// r_gene11 end to end: records of a year table to the written workbook, read back by an
// independent reader.

#include "talvero/reports/general/r_gene11.h"

#include <gtest/gtest.h>

#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Condition N or R counts as a person attended and as an attention, C as an attention only: three
// counted records give 2 and 3. The record with an APP file number and the one with D99344 are
// left out, or the MENORES row would show more than 1.
TEST_F(AttendanceTest, AgeGroupsAtOneEstablishment) {
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=105 establec=N"),
       rec("cod_estab=000000001 fecha=2019-03-03 sexo=F edad=150 establec=R"),
       rec("cod_estab=000000001 fecha=2019-03-04 edad=150 establec=C"),  // blank sex: female
       rec("cod_estab=000000001 fecha=2019-03-05 sexo=M edad=105 establec=N fichafam=APP0001"),
       rec("cod_estab=000000001 fecha=2019-03-06 sexo=M edad=105 establec=N", {"D99344   "})});
  r_gene11(folder.session, "A");
  const Listing book(read_back(out()));

  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  // The three title lines span the full width A to G, and each caption of row 7 covers its total,
  // male and female columns.
  EXPECT_EQ(book.merges[0], (std::vector<std::string>{"A3:G3", "A4:G4", "A5:G5", "B7:D7", "E7:G7"}));
  const auto& cells = book.cells[0];
  EXPECT_EQ(cells.at("A1"), "s:'CS UNO'");
  EXPECT_EQ(cells.at("A2"), "s:'CS UNO'");
  EXPECT_EQ(cells.at("A3"), "s:'NUMERO DE ATENDIDOS Y ATENCIONES AL ESTABLECIMIENTO POR SEXO'");
  EXPECT_EQ(cells.at("A4"), "s:'SEGÚN GRUPO ETAREO'");
  EXPECT_EQ(cells.at("A5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(cells.at("A6"), "s:'---> Edad Según MIS GRUPOS /  Ambito : TODOS LOS EE.SS ; '");
  EXPECT_EQ(book.row(0, 7), (std::vector<std::string>{"blank", "s:'ATENDIDOS'", "", "", "s:'ATENCIONES'", "", ""}));
  EXPECT_EQ(book.row(0, 8), (std::vector<std::string>{"s:'GRUPO ETAREO'", "s:'TOTAL'", "s:'MASCULINO'", "s:'FEMENINO'",
                                                      "s:'TOTAL'", "s:'MASCULINO'", "s:'FEMENINO'"}));
  // The total row is the sum of the group rows below: 1 + 1 attended, 1 + 2 attentions. The
  // blank-sex record is the second female attention.
  EXPECT_EQ(book.row(0, 10),
            (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "n:3", "n:1", "n:2"}));
  EXPECT_EQ(book.row(0, 11), (std::vector<std::string>{"s:'MENORES'", "n:1", "n:1", "n:0", "n:1", "n:1", "n:0"}));
  EXPECT_EQ(book.row(0, 12), (std::vector<std::string>{"s:'MAYORES'", "n:1", "n:0", "n:1", "n:2", "n:0", "n:2"}));
  EXPECT_EQ(book.row(0, 13)[0], "blank");  // the body frame's last row
  EXPECT_FALSE(cells.contains("A14"));
  // Rows 7 and 8, the two header rows, repeat on each printed page, and the height is left free so
  // that long listings run over several pages.
  EXPECT_EQ(book.parsed[0].page,
            "paper=9 orientation=landscape fitToPage fitToWidth=1 fitToHeight=0 titles=$7:$8 margins=0.7,0.7,0.75,0.75");
}

// The servicio field decides here, not establec: the first record has establec C and still counts
// as attended, the second has N and is only an attention. The extramural record adds nothing.
TEST_F(AttendanceTest, CareUnitsCountByTheServiceConditionAndKeepUnknownCodes) {
  write_indexed(folder.datos() / "tablaups.dbf", field_defs(kTablaups), {"301203|MEDICINA GENERAL|A"}, kTablaups.key);
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M establec=C servicio=N cod_servsa=301203"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F establec=N servicio=C cod_servsa=301203"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F establec=N servicio=X cod_servsa=301203"),  // no condition
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F establec=N servicio=N cod_servsa=999999"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F servicio=N", {"DZ000  AE "})});  // extramural
  r_gene11(folder.session, "B");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A8"), "s:'UPS'");
  EXPECT_EQ(book.row(0, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "n:3", "n:1", "n:2"}));
  EXPECT_EQ(book.row(0, 11), (std::vector<std::string>{"s:'MEDICINA GENERAL'", "n:1", "n:1", "n:0", "n:2", "n:1", "n:1"}));
  // Unit 999999 is not in the catalog. Its record keeps a row with a blank label, so the rows
  // still add up to the total.
  EXPECT_EQ(book.row(0, 12), (std::vector<std::string>{"blank", "n:1", "n:0", "n:1", "n:1", "n:0", "n:1"}));
}

}  // namespace
}  // namespace vok::talvero::testing
