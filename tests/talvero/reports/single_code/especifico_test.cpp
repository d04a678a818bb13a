// The single-code report end to end: diagnosis rows of a year into the written workbook.

#include "talvero/reports/single_code/especifico.h"

#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Runs the single-code report over a small 2019 year table and reads the written workbook back.
// SetUp replaces the base catalogs with two establishments and stores the diagnosis rows, so the
// fixture's tests only choose a code or a period before the run and then check cells, the last
// status or the absence of the output. The function that normalises a typed code is tested apart,
// without a program folder.
class EspecificoTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    // Establishment 000000002 comes first here and in the year table, yet belongs to Red 02, so a
    // report that merely kept input order would fail the row checks.
    write_record_catalogs(folder,
                          {"000000002|CS DOS|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1",
                           "000000001|CS UNO|34|01|03|LIMA SUR|RED ALFA|MR TRES|15|01|40|2|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    folder.session.state._centinombre = "- - -";
    // For March and A970 this leaves one row of 000000001 and two of 000000002; the A9701 row must
    // not be counted as a prefix match.
    fixtures::write_year_table(folder.year_folder(2019), "cod", 2019,
                               {rec("cod_estab=000000002 fecha=2019-03-02 codigo=A970"),
                                rec("cod_estab=000000001 fecha=2019-03-03 codigo=A970"),
                                rec("cod_estab=000000002 fecha=2019-03-04 codigo=A970"),
                                rec("cod_estab=000000002 fecha=2019-03-04 codigo=A9701"),
                                rec("cod_estab=000000002 fecha=2019-04-04 codigo=A970")});  // outside the period
  }
};

TEST_F(EspecificoTest, CountsTheCodePerEstablishmentInCatalogOrder) {
  especifico(folder.session, especifico_code("a970  "));
  const auto cells = written().front().values;
  EXPECT_EQ(cells.at("A1"), "s:'Entidad:'");
  // The normalised code is "A970", but the report shows it padded with blanks to six characters.
  EXPECT_EQ(cells.at("B3"), "s:'A970  '");
  EXPECT_EQ(cells.at("D6"), "s:'EStablecimiento'");
  EXPECT_EQ(cells.at("B8"), "s:'RED ALFA'");  // Red 01 before Red 02
  EXPECT_EQ(cells.at("D8"), "s:'CS UNO'");
  EXPECT_EQ(cells.at("E8"), "n:1");
  EXPECT_EQ(cells.at("D9"), "s:'CS DOS'");
  EXPECT_EQ(cells.at("E9"), "n:2");
  EXPECT_FALSE(cells.contains("A10"));
  EXPECT_EQ(folder.ui.statuses.back(), "LISTO");
}

TEST_F(EspecificoTest, ALongCodeIsCutToSixCharacters) {
  especifico(folder.session, "A9701XYZ");
  const auto cells = written().front().values;
  EXPECT_EQ(cells.at("B3"), "s:'A9701X'");
  // The cut code is compared whole: the stored A9701 is only its beginning, so no detail row
  // appears.
  EXPECT_FALSE(cells.contains("A8"));  // no row has "A9701X"
}

TEST_F(EspecificoTest, AYearNeverImportedEndsWithoutAWorkbook) {
  // SetUp writes a table for 2019 only, so a 2018 period reaches the branch for a missing year.
  folder.set_period(dbf::Date::from_ymd(2018, 3, 1), dbf::Date::from_ymd(2018, 3, 31));
  especifico(folder.session, "A970");
  EXPECT_EQ(folder.ui.statuses.back(), "El Año 2018, no ha sido importado ni procesado");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST(EspecificoCode, UpperCasedWithoutTrailingBlanks) {
  EXPECT_EQ(especifico_code("a970  "), "A970");
  // Leading blanks survive, and ñ is upper-cased although it lies outside ASCII.
  EXPECT_EQ(especifico_code("  ñ1 "), "  Ñ1");
  EXPECT_EQ(especifico_code("   "), "");
}

}  // namespace
}  // namespace vok::talvero::testing
