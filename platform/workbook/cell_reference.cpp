/*
 * Parsing is one pass from left to right, and the text must be used up exactly at its end. The
 * reverse direction takes its letters from cell_address().
 */
#include "platform/workbook/cell_reference.h"

#include "platform/workbook/sheet.h"

namespace vok::workbook {

std::optional<CellReference> parse_cell_reference(std::string_view text) {
  CellReference ref;
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ref.absolute_column = true, ++i;
  uint32_t column = 0;
  const size_t letters_start = i;
  // A fourth letter is read only so that the length check below refuses it.
  for (; i < text.size() && i - letters_start < 4; ++i) {
    const char c = static_cast<char>(text[i] & ~0x20);  // upper case
    if (c < 'A' || c > 'Z') break;
    // A counts as 1, not 0: AB gives 1 * 26 + 2 = 28.
    column = column * 26 + static_cast<uint32_t>(c - 'A' + 1);
  }
  if (i == letters_start || i - letters_start > 3) return std::nullopt;
  if (i < text.size() && text[i] == '$') ref.absolute_row = true, ++i;
  uint64_t row = 0;
  const size_t digits_start = i;
  // Stopping once past kMaxRows keeps endless digits from overflowing.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && row <= kMaxRows; ++i) row = row * 10 + static_cast<uint64_t>(text[i] - '0');
  if (i == digits_start || i != text.size() || row < 1 || row > kMaxRows || column > kMaxColumns) return std::nullopt;
  ref.row = static_cast<uint32_t>(row);
  ref.column = column;
  return ref;
}

std::string column_letters(uint32_t column) {
  // Row 1 adds a single digit to drop: AB1 leaves AB.
  const std::string address = cell_address(1, column);
  return address.substr(0, address.size() - 1);
}

}  // namespace vok::workbook
