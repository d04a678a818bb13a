#pragma once
// Where the counting array ninno (139 rows by 16 columns) of the child-health format goes on
// the sheet "Reporte1", era by era (2015-2017 and from 2018): blocks of ninno cells, each
// placed from a first sheet cell on. Every cell of a block is written, zeros included, and
// no sheet cell is written twice (checked when the map is built).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "talvero/records/rule_table.h"

namespace vok::talvero {

constexpr int kNinnoRows = 139;
constexpr int kNinnoColumns = 16;

struct NinnoCell {
  int row, col;  // 1-based
};
struct SheetPlace {
  uint32_t row, col;  // 1-based, column 1 is A
};

class NinnoSheetMap {
 public:
  // The map of the era of a period ending in `year` (2015 or later). Throws std::logic_error
  // when two cells of the era share a sheet cell.
  static const NinnoSheetMap& for_year(int year);

  // Where ninno (row, col) goes; none when the era writes it nowhere.
  std::optional<SheetPlace> place(NinnoCell cell) const;
  // Every cell the era writes, block by block.
  const std::vector<std::pair<NinnoCell, SheetPlace>>& cells() const { return cells_; }

 public:
  // ninno rows first_row-last_row by columns first_col-last_col, placed from sheet cell
  // (sheet_row, sheet_col); the sheet column advances by col_step a ninno column.
  struct Block {
    int first_row, last_row, first_col, last_col;
    uint32_t sheet_row, sheet_col;
    uint32_t col_step = 1;
  };

 private:
  explicit NinnoSheetMap(const std::vector<Block>& blocks);
  std::vector<std::pair<NinnoCell, SheetPlace>> cells_;
  std::vector<int> place_of_;  // per ninno cell, its index in cells_ + 1; 0 none
};

// The ninno cell of a rule table's target "n(ROW,COL)"; none for another name.
std::optional<NinnoCell> ninno_cell(std::string_view target);

// Throws RuleTableError naming the table and the line of the first rule that names a target
// that is no ninno cell of `map`: every cell a rule fills reaches the sheet.
void check_rules_reach_sheet(const RuleTable& table, const NinnoSheetMap& map);

}  // namespace vok::talvero
