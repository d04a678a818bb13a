/*
 * Builds every notation from the column letters and decimal row numbers.
 */
#include "talvero/framework/cells.h"

#include <string_view>

namespace vok::talvero {

std::string xlsColumn(int column) {
  std::string letters;
  // Counting from 0 keeps "Z" in its own block: 52 gives 51 / 26 - 1 = 0, "A", then 51 % 26 = 25,
  // "Z", so "AZ" and not "BZ".
  if (column > 26) letters += static_cast<char>('A' + (column - 1) / 26 - 1);
  letters += static_cast<char>('A' + (column - 1) % 26);
  return letters;
}

std::string xlsCell(int row, int column) { return xlsColumn(column) + std::to_string(row); }

std::string xlsRange(int first_row, int first_column, int last_row, int last_column) {
  return xlsCell(first_row, first_column) + ":" + xlsCell(last_row, last_column);
}

std::string xlsRows(int first, int last) { return std::to_string(first) + ":" + std::to_string(last); }

std::string xlsColumns(int first, int last) { return xlsColumn(first) + ":" + xlsColumn(last); }

}  // namespace vok::talvero
