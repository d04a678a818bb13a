#pragma once
// Cells, columns and ranges named in the spreadsheet's letter-and-number notation, as every
// report writes them.

#include <string>

namespace vok::talvero {

// The highest column the reports address: "KZ".
inline constexpr int kLastReportColumn = 312;

// The letters of `column`: 1 "A" ... 26 "Z", 27 "AA" ... 312 "KZ".
// REQUIRES: 1 <= column <= kLastReportColumn.
std::string xlsColumn(int column);
inline std::string f_celdaC(int column) { return xlsColumn(column); }

// Row 10, column 28: "AB10".
std::string xlsCell(int row, int column);
inline std::string f_celda(int row, int column) { return xlsCell(row, column); }

// Rows 12 to 20, columns 2 to 4: "B12:D20".
std::string xlsRange(int first_row, int first_column, int last_row, int last_column);
// Rows 3 to 5: "3:5".
std::string xlsRows(int first, int last);
// Columns 2 to 4: "B:D".
std::string xlsColumns(int first, int last);

}  // namespace vok::talvero
