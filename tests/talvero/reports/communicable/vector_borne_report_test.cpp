// The vector-borne reports and the plague report end to end in a program folder: the frame's
// refusals, the template found under its second extension, and the plague sheet alone.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "talvero/reports/programmes/communicable/r_peste.h"
#include "talvero/reports/programmes/communicable/vector_borne_reports.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Runs vector-borne reports and the plague report in a program folder and checks what they leave
// there. A test ships the template it wants found, marches a register for a year, calls the report
// on the folder's session, then checks the status texts and, where a workbook is expected, its
// cells. Template and register have to be in place before the report runs. The session and its
// status list last through the whole test, so a second run starts from what the first one left.
class VectorBorneTest : public ReportTest {
 protected:
  static fs::path ready() { return VOK_READY_PROGRAM_FOLDER; }
  // Hides the base's ship, so the base version has to be named in full here.
  void ship(const std::string& name, const std::string& as) { ReportTest::ship(ready(), name, as); }
};

TEST_F(VectorBorneTest, APeriodBeforeTheFirstYearEndsWithNoWorkbook) {
  // The template is in place, so the refusal below can come only from the year and not from a
  // missing file.
  ship("Reporte_Dengue.XLT", "Reporte_Dengue.XLT");
  march(2011, {at(2011, "edad=130", {"DA970     "})});
  r_dengue_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2011"});
  EXPECT_EQ(folder.ui.waits, std::vector<int>{10});
  EXPECT_FALSE(fs::exists(out()));
  // Statuses pile up across runs, and the next check compares the whole list.
  folder.ui.statuses.clear();
  // No malaria template is shipped. The single status expected below therefore also shows that the
  // year is refused before a missing template would be announced.
  march(2013, {at(2013, "edad=130", {"DB509     "})});
  r_malaria_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2013"});
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(VectorBorneTest, TheSecondExtensionServesAfterTheFirstIsAnnounced) {
  ship("Reporte_Dengue.XLT", "Reporte_Dengue.XLTX");
  march(2019, {at(2019, "edad=125", {"DA970     ", "PA971     "})});
  r_dengue_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses.front(), "No existe el archivo Reporte_Dengue.XLT");
  EXPECT_EQ(folder.session.state.arch_xls, "Reporte_Dengue.XLTX");
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(sheet_names(book), std::vector<std::string>{"Hoja1"});
  const SheetListing& hoja = book.front();
  EXPECT_EQ(hoja.value("E8"), "s:'CS UNO'");
  EXPECT_EQ(hoja.value("O51"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(hoja.value("K30"), "n:1");
  EXPECT_EQ(hoja.value("G24"), "n:1");
  // The presumptive A971 would count here if it stood alone. The confirmed A970 has already taken
  // the group's row in K30, so this cell is written as 0.
  EXPECT_EQ(hoja.value("K35"), "n:0");
  EXPECT_EQ(hoja.value("B30"), "s:'Dengue sin señales de alarma (A97.0)'");
}

TEST_F(VectorBorneTest, ThePlagueReportWritesOnlyItsSheetFromThe2014Template) {
  ship("401_Zoonosis_Fto2014_Rabia.XLT", "401_Zoonosis_Fto2014_Rabia.XLT");
  march(2013, {at(2013, "edad=120 sexo=' '", {"PA200     ", "DU310  1  "})});
  r_peste(folder.session);
  for (const std::string& status : folder.ui.statuses) EXPECT_FALSE(status.starts_with("No existe")) << status;
  EXPECT_EQ(folder.session.state.arch_xls, "401_Zoonosis_Fto2014_Rabia.XLT");
  const std::vector<SheetListing> book = written();
  for (const SheetListing& sheet : book) {
    if (sheet.name == "PESTE") {
      EXPECT_EQ(sheet.value("D10"), "s:'CS UNO'");
      EXPECT_EQ(sheet.value("J89"), "s:'" + run_date_text(today()) + "'");
      for (int row = 17; row <= 52; ++row)
        for (const char col : std::string("EFGHIJ")) {
          const std::string cell = col + std::to_string(row);
          const std::string value = sheet.value(cell);
          // Cells that hold no plain number, such as labels or empty cells, are passed over. Among
          // the numbers, G25 alone may differ from 0.
          if (value.starts_with("n:")) {
            EXPECT_EQ(value, cell == "G25" ? "n:1" : "n:0") << cell;
          }
        }
      // Checked again outside the loop, which would pass over G25 if it held no number at all.
      EXPECT_EQ(sheet.value("G25"), "n:1");
    } else {
      EXPECT_EQ(sheet.value("B6"), "") << sheet.name;  // the header of the other sheets stays empty
    }
  }
  folder.ui.statuses.clear();
  march(2011, {});
  r_peste(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2011"});
}

}  // namespace
}  // namespace vok::talvero::testing
