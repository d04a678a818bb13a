// The family-planning report end to end: records of a year table into a copy of the
// template, read back by an independent reader.

#include "talvero/reports/programmes/sexual_reproductive/r_planif_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Supplies a template with one label, which has to survive, and one old number in a counter cell,
// which has to be overwritten even when its count is 0: P31 holds 9 before the run and 0 after it.
class FamilyPlanningReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Reporte1");
    sheet.set_text(17, 2, "METODOS");
    sheet.set_number(31, 16, 9);  // a counter cell: replaced
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "205_Reporte_Planificacion_Familiar_Fto2017.XLT", model);
  }
  // Names a mapped cell the way the reader's listing does, such as "J17".
  static std::string at(family_planning::SheetCell c) { return workbook::column_letters(c.col) + std::to_string(c.row); }
};

// Follows records through rules and map onto the sheet. The woman of 125 puts 1 in J17 and her lab
// 3 in J18; the April copy of her record would make them 2 and 6 if the period were ignored. The
// man of 140 adds just a quantity, so L29 stays 0 while L30 gets 5. C50 counts one record and D50
// adds its two labs, 2 + 4 = 6.
TEST_F(FamilyPlanningReportTest, WritesTheCountsAndHeaderCellsByTheCellMap) {
  const std::string march = "cod_estab=000000001 fecha=2019-03-02 ";
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(march + "edad=125 sexo=F", {"D58300    ", "DZ000  3  "}),
       rec(march + "edad=140 sexo=M", {"DZ3009    ", "DZ000  5  "}),
       rec(march + "edad=130 sexo=F", {"", "", "", "", "", "DZ3006    "}),
       rec(march + "sexo=F", {"DC0009 2  ", "DU0033    ", "DC0009 4  "}),
       rec("cod_estab=000000001 fecha=2019-04-02 edad=125 sexo=F", {"D58300    ", "DZ000  3  "})});  // after the period
  r_planif_fto(folder.session);

  // Were another extension tried first and missed, its message would stand at the front of the
  // list.
  EXPECT_EQ(folder.ui.statuses.front(), "Procesando ...");  // the .XLT is found first
  EXPECT_EQ(folder.session.state.arch_xls, "205_Reporte_Planificacion_Familiar_Fto2017.XLT");
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.name, "Reporte1");
  EXPECT_EQ(sheet.value("D8"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("H8"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("B17"), "s:'METODOS'");
  const std::map<std::string, std::string> cells = {
      {"J17", "n:1"}, {"J18", "n:3"}, {"L29", "n:0"}, {"L30", "n:5"}, {"L25", "n:1"}, {"L26", "n:0"},
      {"C50", "n:1"}, {"D50", "n:6"}, {"P31", "n:0"}, {"P32", "n:0"}, {"Q17", "n:0"}, {"I68", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  // Array cells the map leaves out: columns 9 and 10 of the quantity rows, 7 of row 21.
  for (const char* left : {"P18", "Q30", "K54", "I50"}) EXPECT_EQ(sheet.value(left), "") << left;
}

// The year table exists but has no records, so the zeros come from the writer and not from the
// rules.
TEST_F(FamilyPlanningReportTest, AnEmptyPeriodWritesZeroIntoEveryMappedCell) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {});
  r_planif_fto(folder.session);
  const SheetListing sheet = written().front();
  size_t zeros = 0;
  for (uint32_t r = 1; r <= family_planning::kRows; ++r)
    for (uint32_t c = 1; c <= family_planning::kColumns; ++c)
      if (const auto place = family_planning::sheet_cell(r, c)) {
        EXPECT_EQ(sheet.value(at(*place)), "n:0") << r << "," << c;
        ++zeros;
      }
  // Makes sure that the loop really checked the full map; a map that placed nothing would
  // otherwise pass without a single comparison.
  EXPECT_EQ(zeros, family_planning::kMappedCells);
  EXPECT_NE(sheet.value("H10"), "");  // the criteria line
}

// No year table is written for this period, and the whole status list is compared: the refusal
// comes before the "Procesando ..." message and before any output.
TEST_F(FamilyPlanningReportTest, APeriodAcrossTwoYearsEndsTheReport) {
  folder.set_period(dbf::Date::from_ymd(2018, 12, 15), dbf::Date::from_ymd(2019, 1, 10));
  r_planif_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
