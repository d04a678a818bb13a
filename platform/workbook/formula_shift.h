#pragma once
// Moving a formula to another cell, as the spreadsheet does when it copies one: a file keeps
// a formula shared by a block of cells once, in the block's first cell.

#include <cstdint>
#include <string>
#include <string_view>

namespace vok::workbook {

// `formula` (the file's notation, without "=") as it reads `rows` rows down and `columns`
// columns right of where it was written (negative: up, left). Relative references move;
// the "$" parts of a reference stay; whole columns ("C:D") and whole rows ("3:5") move
// likewise. A reference moved off the sheet becomes #REF!, as in the spreadsheet. Texts in
// quotes, sheet names, function names and defined names are left as they are.
std::string shifted_formula(std::string_view formula, int64_t rows, int64_t columns);

}  // namespace vok::workbook
