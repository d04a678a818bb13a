#pragma once
// Plain workbooks in the Excel 97-2003 binary format (.xls): values only, one sheet.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace vok::workbook {

// An empty cell, a text (UTF-8) or a number.
using CellValue = std::variant<std::monostate, std::string, double>;

struct PlainSheet {
  std::string name = "Hoja1";
  std::vector<std::vector<CellValue>> rows;  // row by row from A1
  // Widths in characters of the default font (Arial 10), as the spreadsheet shows them,
  // column A first; the columns past the last keep the default width.
  std::vector<double> column_widths;
};

// Writes `sheet` as a new .xls file at `path`, replacing an earlier one through a file
// beside it. Throws std::runtime_error naming the file when it can't, and before writing
// anything when the sheet does not fit the format: more than 65,536 rows or 256 columns (of
// cells or widths), a text longer than 32,767 characters, a number that is not finite, a
// width outside 0 to 255 characters, or a sheet name Excel refuses (empty, over 31
// characters, one of : \ / ? * [ ], a quote at either end).
void write_xls(const std::filesystem::path& path, const PlainSheet& sheet);

}  // namespace vok::workbook
