#pragma once
// The three layouts of the oral-health results report, chosen by the year of the period
// end (its era): the template, the counting arrays its rule table feeds, and for each sheet
// its heading cells and the map of array cells to sheet cells.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vok::talvero {

enum class BucalEra { Before2016, Year2016, From2017 };

BucalEra bucal_era(int year_of_period_end);
// "209_Reporte_Bucal_Fto2014_PpR" for 2015 and earlier, "..._Fto2016_PpR", "..._Fto2017_PpR".
std::string_view bucal_template(BucalEra era);

// The counting arrays of the run.
enum class BucalArray { bucal_ppr, bucal_pse, bucal_2017 };
struct BucalArraySize {
  uint32_t rows, columns;
};
BucalArraySize bucal_array_size(BucalArray array);
// The array that a cell name of `era`'s rule table counts into: "r" names bucal_ppr before
// 2017 and bucal_2017 from then on, "p" bucal_pse (2016 only); none for another letter.
std::optional<BucalArray> bucal_array_of(BucalEra era, char letter);

struct SheetCell {
  uint32_t row, column;  // 1-based; column 5 is E
};

// A block of array cells written to a block of sheet cells of the same shape, array rows
// and columns in step with the sheet's.
struct CellBlock {
  BucalArray array;
  uint32_t first_row, last_row, first_column, last_column;  // of the array
  SheetCell to;                                              // where (first_row, first_column) goes
};

struct BucalSheet {
  std::string_view name;
  SheetCell period, entity, criteria;  // _cperiodo, _centinombre, ccriterio
  std::optional<SheetCell> run_date;   // the day of writing, MM/DD/YYYY
  std::span<const CellBlock> map;
};

// The sheets of `era`'s layout, in the order they are written.
std::span<const BucalSheet> bucal_sheets(BucalEra era);

// Calls `visit(array, row, column, to)` for each array cell of the sheet's map, block by
// block, with the sheet cell it is written to.
template <class Visit>
void for_each_mapped_cell(const BucalSheet& sheet, Visit&& visit) {
  for (const CellBlock& b : sheet.map)
    for (uint32_t r = b.first_row; r <= b.last_row; ++r)
      for (uint32_t c = b.first_column; c <= b.last_column; ++c)
        visit(b.array, r, c, SheetCell{b.to.row + (r - b.first_row), b.to.column + (c - b.first_column)});
}

}  // namespace vok::talvero
