#pragma once
// A table's rows as a workbook of pages: at most kRowsPerPage records a sheet, each sheet
// under the table's field names, written row by row (the library's constant-memory mode)
// so that a table of millions of rows never sits in memory as cells.
//
// A table of n records (deleted ones counted, though they appear in no sheet) takes
// page_count(n) pages of r records (kRowsPerPage unless told otherwise): n / r rounded half
// up, plus one. Page i holds records (i - 1) * r to i * r - 1, so a last page may hold the
// field names alone. The workbook has at least `minimum_sheets` sheets; those past the
// last page are empty.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dbf/table.h"
#include "platform/workbook/workbook.h"

namespace vok::workbook {

inline constexpr uint32_t kRowsPerPage = 1'000'000;

// The pages of a table of `records` records, `rows_per_page` (at least 1) a page.
uint32_t page_count(uint64_t records, uint32_t rows_per_page = kRowsPerPage);

// The records of page `page` (from 1) of a table of `records` records: [first, end).
struct PageSpan {
  uint64_t first = 0;
  uint64_t end = 0;
};
PageSpan page_span(uint32_t page, uint64_t records, uint32_t rows_per_page = kRowsPerPage);

// How the sheets look.
struct TablePagesLook {
  // The name of sheet `i` (from 1): "Hoja_<i>" unless told otherwise.
  std::function<std::string(uint32_t)> sheet_name = [](uint32_t i) { return "Hoja_" + std::to_string(i); };
  uint32_t minimum_sheets = 3;
  uint32_t rows_per_page = kRowsPerPage;  // at least 1

  // The first sheet's look, drawn on sheet 1 of a small model workbook. Its rows 1 to names_row - 1 are
  // written as they stand; the field names go into row names_row with that row's styles;
  // model rows names_row + 1, names_row + 2 and names_row + 3 give the styles of the first
  // record's row, of every record's row after it, and of one row closing the body after
  // the last record (a frame's bottom edge). Without a model the field names stand in
  // row 1 and nothing is styled. Only the model's cells, styles, widths and row heights
  // are read.
  const Workbook* first_sheet = nullptr;
  uint32_t names_row = 1;
  // The height of every row of the first sheet, in points; 0 for the default.
  double first_sheet_row_height = 0;
};

// Writes the records of `table` as a new .xlsx file at `path`, replacing an earlier one
// only when complete. Character fields are decoded from the table's code page and lose
// their trailing blanks; numeric fields become numbers (blank ones empty cells); logical
// fields booleans; date fields dates. The records of a page go to its sheet from the row
// after the field names, in file order.
// Throws std::runtime_error naming `path` when the file can't be written, and
// std::invalid_argument when the model's names row leaves no room for a page's records.
void write_table_pages(const std::filesystem::path& path, const dbf::Table& table, const TablePagesLook& look = {});

}  // namespace vok::workbook
