// The maternal-perinatal report end to end: records of a year table into a copy of the
// template, read back by an independent reader.

#include "talvero/reports/programmes/sexual_reproductive/r_matern_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

class MaternalReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Hoja1");
    sheet.set_text(21, 7, "GUARDA");  // G21: between mapped cells, kept
    sheet.set_number(10, 3, 4);       // C10: a counter cell, replaced
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "204_Reporte_Materno_Fto2015.XLT", model);
    workbook::write_xlsx(folder.root() / "Plantillas" / "204_Reporte_Materno_Fto2015.XLTX", model);
  }
};

TEST_F(MaternalReportTest, WritesTheHeaderCellsAndTheCountsByTheCellMap) {
  const std::string march = "cod_estab=000000001 fecha=2019-03-02 ";
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(march + "edad=125 sexo=F", {"DZ3591 1  "}),
                              rec(march + "edad=130 sexo=F", {"D99411 06 "}),
                              rec("cod_estab=000000001 fecha=2019-04-02 edad=125 sexo=F", {"DZ3591 1  "})});
  r_matern_fto(folder.session);

  EXPECT_EQ(folder.ui.statuses.front(), "Procesando ...");  // both templates there: the .XLT, silently
  EXPECT_EQ(folder.session.state.arch_xls, "204_Reporte_Materno_Fto2015.XLT");
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.value("H5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("S5"), "s:'CS UNO'");
  EXPECT_NE(sheet.value("O6"), "");
  EXPECT_EQ(sheet.value("G21"), "s:'GUARDA'");
  const std::map<std::string, std::string> cells = {
      {"C12", "n:1"}, {"F12", "n:1"}, {"C10", "n:0"}, {"K13", "n:1"}, {"K12", "n:0"}, {"AF44", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  for (const char* left : {"AI13", "B13", "AJ45", "Y53", "AI51"}) EXPECT_EQ(sheet.value(left), "") << left;
}

TEST_F(MaternalReportTest, AnEmptyPeriodWritesZeroIntoAll490Cells) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {});
  r_matern_fto(folder.session);
  const SheetListing sheet = written().front();
  size_t zeros = 0;
  for (uint32_t r = 1; r <= maternal::kRows; ++r)
    for (uint32_t c = 1; c <= maternal::kColumns; ++c)
      if (const auto at = maternal::sheet_cell(r, c)) {
        EXPECT_EQ(sheet.value(workbook::column_letters(at->col) + std::to_string(at->row)), "n:0") << r << "," << c;
        ++zeros;
      }
  EXPECT_EQ(zeros, maternal::kMappedCells);
}

// Deliveries and births go to the row of the establishment's category group, deliveries to
// the column of the staff group, where 45 and 51 count only on the III-2 row.
TEST_F(MaternalReportTest, DeliveriesCountByCategoryRowAndStaffGroup) {
  write_record_catalogs(folder,
                        {"000000001|H UNO|34|02|05||||15|01|40|1|1|I-4  ",
                         "000000002|H DOS|34|02|05||||15|01|40|1|1|III-2",
                         "000000003|H TRES|34|02|05||||15|01|40|1|1|II-1",
                         "000000004|H CUATRO|34|02|05||||15|01|40|1|1|i-4"},
                        {"80|MESTIZO|08"}, {"00000000019|OBSTETRA|19", "00000000045|OTRO|45"});
  const auto at = [](const char* estab, const char* plaza) {
    return std::string("fecha=2019-03-02 edad=170 sexo=F cod_estab=") + estab + " plaza=" + plaza;
  };
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(at("000000001", "00000000019"), {"DO800  "}),        // B23
                              rec(at("000000001", "00000000045"), {"DO800  "}),        // no group on I-4
                              rec(at("000000002", "00000000045"), {"DO800  "}),        // C21
                              rec(at("000000003", "00000000000"), {"DZ370  ", "DZ372  "}),  // H22 3
                              rec(at("000000004", "00000000019"), {"DO800  ", "DZ370  "})});  // no category
  r_matern_fto(folder.session);
  const SheetListing sheet = written().front();
  const std::map<std::string, std::string> cells = {
      {"B23", "n:1"}, {"C23", "n:0"}, {"C21", "n:1"}, {"B21", "n:0"}, {"H22", "n:3"},
      {"H23", "n:0"}, {"H21", "n:0"}, {"H24", "n:0"}, {"B22", "n:0"}, {"C22", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  for (const char* age_row : {"H29", "I29", "J29", "K29", "C13", "F13"}) EXPECT_EQ(sheet.value(age_row), "n:0") << age_row;
}

// Emergencies and referrals count on the three-row form's rows, I-1 to I-3, I-4, II-1 to
// III-E; an "O" or "P" record is one with a code that begins with the letter.
TEST_F(MaternalReportTest, ReferralsCountByTheThreeRowForm) {
  write_record_catalogs(folder,
                        {"000000001|H UNO|34|02|05||||15|01|40|1|1|II-1", "000000002|H DOS|34|02|05||||15|01|40|1|1|I-4",
                         "000000003|H TRES|34|02|05||||15|01|40|1|1|III-2", "000000004|H CUATRO|34|02|05||||15|01|40|1|1|I-2"},
                        {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
  const auto at = [](const char* estab, const char* edad) {
    return std::string("fecha=2019-03-02 sexo=F plaza=00000000000 cod_estab=") + estab + " edad=" + edad;
  };
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(at("000000001", "130"), {"DZ359  RF ", "DZ000  ODO"}),  // AF44, not Y44
                              rec(at("000000002", "120"), {"DO469  EMG"}),                // W43
                              rec(at("000000003", "120"), {"DO469  EMG"}),                // no row for III-2
                              rec(at("000000004", "130"), {"DZ359  RF ", "DZ000  NUT"}),  // AG42
                              rec(at("000000002", "130"), {"DZ359  RF "})});              // AJ43
  r_matern_fto(folder.session);
  const SheetListing sheet = written().front();
  const std::map<std::string, std::string> cells = {
      {"AF44", "n:1"}, {"Y44", "n:0"}, {"W43", "n:1"}, {"W42", "n:0"}, {"W44", "n:0"}, {"AG42", "n:1"},
      {"AJ43", "n:1"}, {"AJ44", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  EXPECT_EQ(sheet.value("W45"), "");  // the three-row form has no fourth row
}

// The hepatitis columns O53:Q56 count in a period that ends in July 2015 and not in June.
TEST_F(MaternalReportTest, TheHepatitisColumnsFollowThePeriodEnd) {
  std::filesystem::create_directories(folder.year_folder(2015));
  fixtures::write_year_table(folder.year_folder(2015), "vok", 2015,
                             {rec("cod_estab=000000001 fecha=2015-06-10 edad=120 sexo=F", {"DZ359  1  ", "DZ0174    "}),
                              rec("cod_estab=000000001 fecha=2015-07-10 edad=120 sexo=F", {"DZ359  1  ", "DZ0174    "})});
  const auto o55 = [&](int month) {
    folder.set_period(dbf::Date::from_ymd(2015, month, 1), dbf::Date::from_ymd(2015, month, month == 6 ? 30 : 31));
    r_matern_fto(folder.session);
    return written().front().value("O55");
  };
  EXPECT_EQ(o55(6), "n:0");
  EXPECT_EQ(o55(7), "n:1");
}

}  // namespace
}  // namespace vok::talvero::testing
