#pragma once
// The three layouts of the HIV report, chosen by the year of the period end (its era): the
// template, its sheets, each sheet's header cells and the map of the counter cells of
// vih_act and vih_bm to sheet cells.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vok::talvero {

enum class VihEra { Year2014, Year2015, From2016 };

// The era of a period ending in `year`; none before 2014, which has no layout.
std::optional<VihEra> vih_era(int year);
// "210_Reporte_VIH_SIDA_Fto2014", "..._Fto2015" or "..._Fto2016".
std::string_view vih_template(VihEra era);

// The two counter arrays of a run.
enum class VihArray { vih_act, vih_bm };
struct VihArraySize {
  uint32_t rows, columns;
};
inline constexpr VihArraySize kVihAct{85, 26}, kVihBm{12, 8};
inline constexpr VihArraySize vih_array_size(VihArray a) { return a == VihArray::vih_act ? kVihAct : kVihBm; }

struct VihSheetCell {
  uint32_t row, column;  // 1-based; column 3 is C
};

// Array rows first_row to last_row and columns first_column to last_column, written to the
// sheet from `to` down and to the right, in step.
struct VihBlock {
  VihArray array;
  uint32_t first_row, last_row, first_column, last_column;
  VihSheetCell to;
};

// A sheet's header cells; none where the sheet takes no such text.
struct VihHeader {
  std::optional<VihSheetCell> period, entity, criteria;  // _cperiodo, the entity name, ccriterio
  std::optional<VihSheetCell> scope;  // the first of the four scope names, the others two rows apart
  std::optional<VihSheetCell> month, year, run_date;  // nom_mes, the year as a number, MM/DD/YYYY
};

struct VihSheet {
  std::string_view name;
  VihHeader header;
  std::span<const VihBlock> map;
};

// The sheets of `era`'s layout, in the order they are written.
std::span<const VihSheet> vih_sheets(VihEra era);

// Calls `visit(array, row, column, to)` for each array cell of the sheet's map, block by
// block, with the sheet cell it is written to.
template <class Visit>
void for_each_vih_cell(const VihSheet& sheet, Visit&& visit) {
  for (const VihBlock& b : sheet.map)
    for (uint32_t r = b.first_row; r <= b.last_row; ++r)
      for (uint32_t c = b.first_column; c <= b.last_column; ++c)
        visit(b.array, r, c, VihSheetCell{b.to.row + (r - b.first_row), b.to.column + (c - b.first_column)});
}

}  // namespace vok::talvero
