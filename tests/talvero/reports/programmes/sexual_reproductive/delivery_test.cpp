// The delivery report per establishment end to end: records of a year table into unit rows
// of a copy of the template, read back by an independent reader.

#include "talvero/reports/programmes/sexual_reproductive/r_parto_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using dbf::FieldDef;
using fixtures::rec;

// Gives the delivery tests a one-sheet template and small catalogues, in which the establishments
// differ by DISA, Red and category. A test then sets the scope level, writes the year table and
// runs the report, because the rows depend on all three.
class DeliveryReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so it has to be asked for
    // here before files are written into the folder.
    if (IsSkipped()) return;
    workbook::Workbook model;
    // Row 16, column 8 is H16, just above the first unit row, 17. Finding the text again in the
    // output shows that the template was copied and not rebuilt.
    model.add_sheet("Hoja1").set_text(16, 8, "Total partos");
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "fto_204_Reporte_Materno_Parto_2015.XLT", model);
    // Hospital, institute and health centre of DISA 34, Red 02; a health centre of Red 03
    // and one of DISA 01.
    write_record_catalogs(folder,
                          {"000000001|H UNO|34|02|05||||15|01|40|1|1", "000000002|INSTITUTO|34|02|05||||15|01|40|4|1",
                           "000000003|CS TRES|34|02|06||||15|01|40|2|1", "000000004|CS CUATRO|34|03|01||||15|01|40|2|1",
                           "000000005|CS CINCO|01|01|01||||15|01|40|2|1"},
                          {"80|MESTIZO|08"},
                          {"00000000000|CODPSAL EN BLANCO|00", "00000000019|OBSTETRA|19", "00000000045|OTRO|45"});
    write_indexed(folder.datos() / "disa.dbf", {FieldDef::character("cod_disa", 2), FieldDef::character("desc_disa", 40)},
                  {"01|DISA UNO", "34|LIMA SUR"}, "cod_disa");
  }
  // The default age of 125 is one that counts, so a test passes an age just where the age itself
  // is the point, as with 104.
  static std::string record(const char* estab, const char* fecha, const char* plaza, const char* edad = "125") {
    return std::string("sexo=F cod_estab=") + estab + " fecha=" + fecha + " plaza=" + plaza + " edad=" + edad;
  }
};

// Rows come from the establishments of DISA 34, Red 02, and not from the records: CS TRES has a
// single record, dated after the period, and still gets row 19 with zeros. CS CUATRO has a record
// in March but belongs to Red 03, so the rows end at 19.
TEST_F(DeliveryReportTest, EachEstablishmentOfTheRedGetsARowOfItsBlocksCounts) {
  folder.session.state.settings._vmnivel = 3;
  folder.session.state._cdisa = "34";
  folder.session.state._cred = "02";
  const char* march = "2019-03-05";
  // The two records of H UNO with a blank plaza give its birth counts: DZ373 adds one live birth
  // and one stillbirth, DZ386 three live births, so Q17 is 1 + 3 = 4 and R17 is 1. For INSTITUTO
  // just the first of three records counts, in D18; age 104 and type R keep the other two out of
  // C18.
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(record("000000001", march, "00000000000"), {"DZ373  "}),          // a live birth and a stillbirth
       rec(record("000000001", march, "00000000000"), {"DZ386  "}),          // three live births
       rec(record("000000001", march, "00000000045"), {"DO800  "}),          // 45: no group at a hospital
       rec(record("000000001", march, "00000000019"), {"DO800  ", "DZ370  AE "}),  // AE: nowhere
       rec(record("000000002", march, "00000000045"), {"DO800  "}),          // 45: group 2 at an institute
       rec(record("000000002", march, "00000000019", "104"), {"DO800  "}),   // too young
       rec(record("000000002", march, "00000000019"), {"RO800  "}),          // type R
       rec(record("000000003", "2019-04-05", "00000000019"), {"DO800  "}),   // after the period: zeros
       rec(record("000000004", march, "00000000019"), {"DO800  "})});        // another Red: no row
  r_parto_fto(folder.session);

  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.value("C6"), "s:'01-31 MARZO 2019'");
  // This name isn't in the catalogue written above, where 000000001 is H UNO; the header takes the
  // scope's name from the session.
  EXPECT_EQ(sheet.value("C7"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("H16"), "s:'Total partos'");
  // Codes are written as text behind an underscore, so their leading zeros are kept.
  EXPECT_EQ(sheet.row(17, 'B'), (std::vector<std::string>{"s:'_000000001'", "s:'H UNO'"}));
  EXPECT_EQ(sheet.row(18, 'B'), (std::vector<std::string>{"s:'_000000002'", "s:'INSTITUTO'"}));
  EXPECT_EQ(sheet.row(19, 'B'), (std::vector<std::string>{"s:'_000000003'", "s:'CS TRES'"}));
  EXPECT_EQ(sheet.value("A20"), "");
  const std::map<std::string, std::string> cells = {
      {"Q17", "n:4"}, {"R17", "n:1"}, {"K17", "n:0"}, {"L17", "n:0"}, {"I17", "n:0"}, {"D18", "n:1"},
      {"C18", "n:0"}, {"E18", "n:0"}, {"L18", "n:0"}, {"I18", "n:0"}, {"C19", "n:0"}, {"Y19", "n:0"},
      {"AH19", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  // These columns have to stay blank in a unit row, unlike the counted ones, which get 0 when
  // nothing counts.
  for (const char* left : {"H17", "P17", "X17", "AF17", "AI17"}) EXPECT_EQ(sheet.value(left), "") << left;
}

// Unlike the Red scope, this level takes its rows from the records: DISA 34 is in the catalogue,
// but its one record is from May and the period is March, so DISA 01 in row 17 is the sole row.
TEST_F(DeliveryReportTest, AtTheWholeCountryTheRowsAreTheDisasWithRecordsInThePeriod) {
  folder.session.state.settings._vmnivel = 1;
  folder.session.state._cnivelactual = "A";
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(record("000000005", "2019-03-05", "00000000019"), {"DO800  "}),
                              rec(record("000000001", "2019-05-05", "00000000019"), {"DO800  "})});
  r_parto_fto(folder.session);
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.row(17, 'C'), (std::vector<std::string>{"s:'_01'", "s:'DISA UNO'", "n:0"}));
  EXPECT_EQ(sheet.value("S17"), "n:1");  // a health centre's delivery by staff group 1
  EXPECT_EQ(sheet.value("A18"), "");
}

// The record lies in the period and would count at another level, so the empty A17 comes from
// level 10 itself. The period is still written, which shows that the report ran to its end.
TEST_F(DeliveryReportTest, TheResidenceLevelsGiveNoRows) {
  folder.session.state.settings._vmnivel = 10;
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(record("000000005", "2019-03-05", "00000000019"), {"DO800  "})});
  r_parto_fto(folder.session);
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.value("C6"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("A17"), "");
}

}  // namespace
}  // namespace vok::talvero::testing
