/*
 * Shapes one program folder per test and reads the resulting workbook back. SetUp runs before each
 * test and leaves the period at March 2018. A test then picks its units with scope, writes its
 * records with year, moves the period with month if it needs another one, and runs the report.
 * After the run, sheet fetches the single written sheet and codes turns its data rows into strings
 * that compare in one step.
 */
#pragma once
// The Form B reports' test fixture: a fresh program folder with the record catalogs of two
// DISAs, the level catalogs, the Form B templates of every era (a caption in A1; those up to
// 2016 also B7), and helpers for the scope, the period, a year table and the written rows.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/framework/local_catalogs.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {

inline constexpr std::string_view kSheet = "Form B - Niño, MER y otros";
inline constexpr std::string_view kCountFormat = "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

class FormBReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip in the base SetUp ends only that function, so this one has to return by itself before
    // it touches the folder.
    if (IsSkipped()) return;
    // The units are chosen to tell the levels apart: 2345 and 2346 share Red 3401 but not a
    // Microred, 6208 and 6209 share a Microred, and 7000 belongs to another DISA and department.
    write_record_catalogs(folder,
                          {"000002345|PS DOS MIL|34|01|02|LIMA|RED UNO|MR DOS|15|01|01|3|1",
                           "000002346|PS OTRO|34|01|03|LIMA|RED UNO|MR TRES|15|01|02|3|1",
                           "000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000006209|CS NUEVE|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000007000|CS CALLAO|07|01|01|CALLAO|RED C|MR C|07|01|01|2|1"},
                          {"01|ETNIA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDisa, {"34|LIMA", "07|CALLAO"});
    catalog(kRed, {"34|01|LIMA|RED UNO", "34|03|LIMA|RED TRES"});
    catalog(kMicrored, {"34|01|02|LIMA|RED UNO|MR DOS", "34|01|03|LIMA|RED UNO|MR TRES", "34|03|01|LIMA|RED TRES|MR UNO"});
    catalog(kDpto, {"15|LIMA", "07|CALLAO"});
    catalog(kProv, {"15|01|LIMA|LIMA", "15|02|LIMA|HUAURA", "07|01|CALLAO|CALLAO"});
    // District 150103 holds no establishment of the list above, so it can turn up only as a
    // residence.
    catalog(kDist, {"15|01|01|LIMA|LIMA|CERCADO", "15|01|02|LIMA|LIMA|ANCON", "15|01|03|LIMA|LIMA|ATE",
                    "15|02|01|LIMA|HUAURA|HUACHO"});
    std::filesystem::create_directories(folder.root() / "Plantillas");
    for (const char* kind : {"Administrativo", "Ubigeo", "Reshab"})
      for (const char* year : {"2017", "2018"}) {
        workbook::Workbook model;
        model.add_sheet(kSheet).set_text(1, 1, "FORM B");
        workbook::write_xlsx(folder.root() / "Plantillas" / fmt::format("201_Reporte_Inmunizaciones_FtoB1B2({})_{}.XLTX", kind, year),
                             model);
      }
    for (const char* name : {"201_Reporte_Inmunizaciones_FtoB12013", "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2016",
                             "201_Reporte_Inmunizaciones_FtoB1B2(Ubigeo)_2016"}) {
      workbook::Workbook model;
      workbook::Sheet& sheet = model.add_sheet(kSheet);
      // A1 carries the template's own name, so the written book shows which file it was made from.
      sheet.set_text(1, 1, name);
      // Row 7, column 2 is B7. The text shows whether a report wrote that cell or left it alone.
      sheet.set_text(7, 2, "del modelo");
      workbook::write_xlsx(folder.root() / "Plantillas" / fmt::format("{}.XLTX", name), model);
    }
    month(2018, 3);
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) { folder.write_catalog(c, rows); }
  // The period ends on day 30, or 28 in February, so a record dated the 31st falls outside it.
  void month(int year, int m) {
    folder.set_period(dbf::Date::from_ymd(year, m, 1), dbf::Date::from_ymd(year, m, m == 2 ? 28 : 30));
  }
  // Place codes are not among the arguments; a test that needs _cdpto, _cprov or _cdist sets them
  // on the session state.
  void scope(int level, std::string disa = "", std::string red = "", std::string mic = "", std::string estab = "") {
    folder.set_scope(level, std::move(disa), std::move(red), std::move(mic), std::move(estab));
  }
  void year(int y, const std::vector<fixtures::Line>& rows) { folder.write_year(y, rows); }
  // Column A of the data rows, and the count of the named column in each.
  std::vector<std::string> codes(const SheetListing& sheet, const std::string& column = "") {
    std::vector<std::string> out;
    // Data starts at row 17 and ends at the first row with no A cell. An entry reads like
    // "s:'_3403               ' n:0".
    for (int r = 17; !sheet.value("A" + std::to_string(r)).empty(); ++r)
      out.push_back(sheet.value("A" + std::to_string(r)) + (column.empty() ? "" : " " + sheet.value(column + std::to_string(r))));
    return out;
  }
  // Returns a copy, so call it again after each run.
  SheetListing sheet() {
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.front().name, kSheet);
    return sheets.front();
  }
};

}  // namespace vok::talvero::testing
