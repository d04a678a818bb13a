// How wide a sheet prints, and the page setup that keeps a wide one readable.

#include "platform/workbook/readable_print.h"

#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"

namespace vok::workbook {
namespace {

// One page wide on A4 landscape inside the spreadsheet's own margins: 740.88 points, which
// at 60% take 1234.8 points of columns. A column of 10 characters is 75 pixels, 56.25 points.
const PageSetup kOnePageWide{.paper = kPaperA4,
                             .orientation = PageOrientation::landscape,
                             .fit_width = 1,
                             .fit_height = 0,
                             .title_first_row = 7,
                             .title_last_row = 8};

TEST(ReadablePrint, ColumnsAreMeasuredAsTheSpreadsheetDrawsThem) {
  Workbook book;
  Sheet& sheet = book.add_sheet("Hoja1");
  sheet.set_column_width(1, 1, 10);
  sheet.set_column_width(3, 3, 0);
  sheet.set_column_width(4, 4, 30);
  sheet.set_column_hidden(4, 4, true);
  // 75 pixels, the default 8.43 characters' 64, none for the zero-width and the hidden one
  EXPECT_DOUBLE_EQ(printed_width_points(sheet, 1, 5), (75 + 64 + 64) * 0.75);
  EXPECT_NEAR(printable_width_points(kOnePageWide), 740.88, 1e-9);
  EXPECT_NEAR(printable_width_points({.margins = {0.5, 0.5, 1, 1}}), 540, 1e-9);  // portrait Letter
}

TEST(ReadablePrint, OnlyASheetTooWideToReadOnOnePageLeavesTheFitting) {
  PageSetup wide = kOnePageWide;
  wide.fit_width = 0;
  wide.scale = kReadablePrintScale;
  wide.title_first_column = 1;
  wide.title_last_column = 2;
  PageSetup a3 = kOnePageWide;
  a3.paper = kPaperA3;
  PageSetup unnamed = wide;
  unnamed.title_first_column = unnamed.title_last_column = 0;
  const struct {
    const char* what;
    uint32_t columns;
    uint32_t hidden;
    uint32_t key_columns;
    PageSetup page;
    PageSetup wanted;
  } cases[] = {
      {"21 columns: 1181.25 points", 21, 0, 2, kOnePageWide, kOnePageWide},
      {"22 columns: 1237.5 points", 22, 0, 2, kOnePageWide, wide},
      {"23 columns, 3 of them hidden", 23, 3, 2, kOnePageWide, kOnePageWide},
      {"the same 22 columns on A3", 22, 0, 2, a3, a3},
      {"no columns that name the row", 22, 0, 0, kOnePageWide, unnamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook book;
    Sheet& sheet = book.add_sheet("Hoja1");
    sheet.set_column_width(1, c.columns, 10);
    if (c.hidden) sheet.set_column_hidden(1, c.hidden, true);
    EXPECT_EQ(readable_across(sheet, c.columns, c.key_columns, c.page), c.wanted);
  }
}

}  // namespace
}  // namespace vok::workbook
