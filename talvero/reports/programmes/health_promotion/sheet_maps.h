#pragma once
// The health-promotion report's twelve counter arrays and, per sheet, the cell map that
// writes an array into its template sheet.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vok::talvero::health_promotion {

// A counter array: rows x columns numbers indexed from 1, row-major.
struct CounterArray {
  std::string_view name;  // as rule targets name it: "pp001(ROW,COL)"
  uint32_t rows, columns;
};
// All twelve, the 2012-2017 era's four first.
std::span<const CounterArray> counter_arrays();

// Array rows first_row-last_row by columns first_col-last_col, written from sheet cell
// (sheet_row, sheet_col) on, row and column advancing together.
struct CellRange {
  uint32_t first_row, last_row, first_col, last_col, sheet_row, sheet_col;
};

struct SheetMap {
  std::string_view sheet;  // the template's sheet
  size_t array;            // into counter_arrays()
  std::span<const CellRange> cells;
};
// The sheets of the era (2016 for 2012-2017, 2018 from 2018 on), in the order written.
std::span<const SheetMap> sheet_maps(int era);

}  // namespace vok::talvero::health_promotion
