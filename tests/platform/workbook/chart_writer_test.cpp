// Charts of the workbook model written by write_xlsx, read back by an independent reader
// (Debian's python3-openpyxl): the chart's kind, title, series and place.

#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

TEST(ChartWriter, AClusteredColumnChartOverTheSheetsTable) {
  fixtures::TempFolder tmp;
  Workbook book;
  Sheet& sheet = book.add_sheet("RESUMEN");
  sheet.set_text(3, 2, " VACUNA BCG,  ");
  const char* names[] = {"RED UNO", "RED DOS"};
  for (uint32_t r = 0; r < 2; ++r) {
    sheet.set_text(8 + r, 2, names[r]);
    // Rows 8 and 9 get 10 and 20 in column C, 7 and 14 in column D, the values the two series
    // point at.
    sheet.set_number(8 + r, 3, 10.0 * (r + 1));
    sheet.set_number(8 + r, 4, 7.0 * (r + 1));
  }
  // A range is first row, first column, last row, last column: {8, 3, 9, 3} is C8:C9. Both series
  // share the names in B8:B9 as categories.
  sheet.add_chart({.title = " VACUNA BCG,  ",
                   .series = {{"Dosis", {8, 2, 9, 2}, {8, 3, 9, 3}}, {"Consumo", {8, 2, 9, 2}, {8, 4, 9, 4}}},
                   .anchor_row = 7,
                   .anchor_column = 6,
                   .width = 720,
                   .height = 432});
  write_xlsx(tmp / "book.xlsx", book);
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1])['RESUMEN']\n"
      "print(len(ws._charts))\n"
      "c = ws._charts[0]\n"
      "print(c.tagname, c.type, c.grouping)\n"
      "print(repr(''.join(r.t for p in c.title.tx.rich.p for r in (p.r or []))))\n"
      "for s in c.series: print(s.tx.v if s.tx.v else s.tx.strRef.f, s.cat.strRef.f if s.cat.strRef else s.cat.numRef.f, s.val.numRef.f)\n"
      "m = c.anchor._from\n"
      "print(m.row, m.col)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, (tmp / "book.xlsx").string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  // The last line is the anchor. The model counts rows and columns from 1 and openpyxl from 0, so
  // row 7, column 6 reads as 6 5. The title keeps its outer spaces.
  EXPECT_EQ(read.out,
            "1\nbarChart col clustered\n' VACUNA BCG,  '\n"
            "Dosis RESUMEN!$B$8:$B$9 RESUMEN!$C$8:$C$9\nConsumo RESUMEN!$B$8:$B$9 RESUMEN!$D$8:$D$9\n6 5\n");
}

TEST(ChartWriter, AChartOutsideTheSheetIsRefused) {
  Workbook book;
  Sheet& sheet = book.add_sheet("RESUMEN");
  // A chart without any series is refused too.
  EXPECT_THROW(sheet.add_chart({}), std::invalid_argument);
  // The categories run backwards, from row 9 to row 8.
  EXPECT_THROW(sheet.add_chart({.series = {{"x", {9, 2, 8, 2}, {8, 3, 9, 3}}}}), std::invalid_argument);
  // Rows count from 1, so row 0 lies off the sheet.
  EXPECT_THROW(sheet.add_chart({.series = {{"x", {8, 2, 9, 2}, {8, 3, 9, 3}}}, .anchor_row = 0}), std::invalid_argument);
  // A refused chart must leave nothing behind on the sheet.
  EXPECT_TRUE(sheet.charts().empty());
}

}  // namespace
}  // namespace vok::workbook
