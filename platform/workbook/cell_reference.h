#pragma once
// Cell references as a workbook file writes them: "B7", with "$" before the column or the
// row when that part is absolute ("$B$7").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vok::workbook {

struct CellReference {
  uint32_t row = 1;
  uint32_t column = 1;
  bool absolute_row = false;
  bool absolute_column = false;
};

// Reads one to three letters (either case) and a row number, each part after an optional
// "$". Nullopt when `text` is anything else or names no cell of a sheet.
std::optional<CellReference> parse_cell_reference(std::string_view text);

// Column 28 as "AB". REQUIRES: column >= 1.
std::string column_letters(uint32_t column);

}  // namespace vok::workbook
