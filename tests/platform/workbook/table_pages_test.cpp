// A table's rows as pages of a million: how many pages a count gives, which records each
// holds, and the sheets written from a small table.

#include "platform/workbook/table_pages.h"

#include <gtest/gtest.h>

#include "platform/workbook/template_reader.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

TEST(TablePages, PagesOfACountRoundHalfUpPlusOne) {
  const struct {
    uint64_t records;
    uint32_t pages;
    uint64_t last_page_rows;
    uint32_t rows_per_page = kRowsPerPage;
  } cases[] = {{0, 1, 0},         {499'999, 1, 499'999},   {500'000, 2, 0}, {1'000'000, 2, 0},
               {1'499'999, 2, 499'999}, {1'500'000, 3, 0}, {2'600'000, 4, 0}, {3, 3, 0, 2},
               {4, 2, 1, 3},      {5, 3, 0, 3},            {2, 3, 0, 1}};
  // The count is records divided by page size, rounded half up, plus one. 1,500,000 gives 1.5, so
  // 2 + 1 = 3 pages with the third empty; 4 by 3 gives 1.33, so 1 + 1 = 2 pages with one record on
  // the last.
  for (const auto& c : cases) {
    EXPECT_EQ(page_count(c.records, c.rows_per_page), c.pages) << c.records << " by " << c.rows_per_page;
    const PageSpan last = page_span(c.pages, c.records, c.rows_per_page);
    EXPECT_EQ(last.end - last.first, c.last_page_rows) << c.records << " by " << c.rows_per_page;
    EXPECT_EQ(last.end, c.records) << c.records;  // no record is left out
  }
  // Spans count records from 0 and leave out their end, so page 2 starts at the number where page
  // 1 ends.
  EXPECT_EQ(page_span(1, 1'499'999).end, 1'000'000u);
  EXPECT_EQ(page_span(2, 1'499'999).first, 1'000'000u);
}

TEST(TablePages, WritesAtLeastThreeSheetsUnderTheFieldNamesWithoutDeletedRows) {
  fixtures::TempFolder dir;
  const auto table_path = dir / "t.dbf";
  fixtures::write_table(table_path,
                        {dbf::FieldDef::character("nombre", 10), dbf::FieldDef::numeric("edad", 3)},
                        {"Muñoz|25", "borrado|1", "=A1|"});
  {
    // The exclusive opening ends with this block, before the table is opened again for reading.
    // Record 1 is the second one, "borrado", as records count from 0.
    dbf::Table t = dbf::Table::open(table_path, dbf::Access::Exclusive);
    t.set_deleted(1, true);
  }
  const dbf::Table t = dbf::Table::open(table_path, dbf::Access::ReadOnly);
  write_table_pages(dir / "out.xlsx", t);
  const Workbook book = read_workbook(dir / "out.xlsx");
  // Three records alone would make one page, so this is the minimum of three sheets.
  ASSERT_EQ(book.sheet_count(), 3u);
  EXPECT_EQ(book.sheet(3).name(), "Hoja_3");
  const Sheet& s = book.sheet(1);
  EXPECT_EQ(s.cell(1, 1).text, "NOMBRE");
  EXPECT_EQ(s.cell(2, 1).text, "Muñoz");
  EXPECT_EQ(s.cell(2, 2).number, 25);
  EXPECT_EQ(s.cell(3, 1).text, "=A1");
  EXPECT_EQ(s.cell(3, 2).kind, CellKind::empty);
  // The row of names and two records: the deleted one leaves no gap, and "=A1" moves up to row 3.
  EXPECT_EQ(s.last_row(), 3u);
  EXPECT_EQ(book.sheet(2).last_row(), 0u);
}

}  // namespace
}  // namespace vok::workbook
