/*
 * Translates cells of the counting array into sheet cells, using one table of rectangular blocks
 * for each era. The constructor expands the blocks into a list for writing the sheet and an index
 * for looking up one cell, and refuses any overlap. for_year hands out the two shared maps.
 * ninno_cell turns the target text of a rule into a cell, and check_rules_reach_sheet joins the
 * two, so that a rule table is rejected before counting if one of its targets would never be
 * written.
 */
#include "talvero/reports/programmes/child_health/ninno_sheet_map.h"

#include <fmt/format.h>

#include <charconv>
#include <set>
#include <stdexcept>

namespace vok::talvero {

namespace {

using Block = std::vector<NinnoSheetMap::Block>;

// 2015 to 2017, template "Reporte_Niño_2016".
const Block& blocks_2016() {
  // Fields are first and last ninno row, first and last ninno column, sheet row, sheet column and
  // an optional column step. With {121, 124, 1, 11, 44, 4}, ninno (122, 3) lands on row 45, column
  // 6. Column 12 needs its own block because it goes to sheet column 16, leaving column 15
  // unwritten. A step of 2 spreads columns 1 to 5 over sheet columns 7, 9, 11, 13 and 15. Rows 23
  // to 26, 33 and 135 to 139 have no place in this era, so a rule that targets them is refused.
  static const Block b = {
      {1, 6, 1, 1, 10, 6},        // APP140 and birth-care rows
      {7, 13, 1, 1, 19, 6},       // congenital screening
      {14, 22, 1, 1, 10, 14},     // neonatal morbidity
      {121, 124, 1, 11, 44, 4},   // control-number grid by rn
      {121, 124, 12, 12, 44, 16},
      {27, 32, 1, 11, 49, 4},     // control-number grid by gedad
      {27, 32, 12, 12, 49, 16},
      {125, 128, 1, 11, 60, 4},   // U8172 grid by rn
      {125, 128, 12, 12, 60, 16},
      {129, 134, 1, 11, 65, 4},   // U8172 grid by gedad
      {129, 134, 12, 12, 65, 16},
      {34, 37, 1, 7, 75, 8},      // screening
      {38, 38, 1, 10, 85, 6},     // Z292
      {39, 45, 1, 14, 92, 5},     // supplements
      {46, 46, 1, 10, 104, 4},    // vitamin A
      {47, 47, 1, 1, 108, 5},     // Z391
      {48, 51, 1, 1, 108, 16},    // Z0017
      {52, 56, 1, 1, 114, 5},     // neonatal
      {57, 58, 1, 2, 114, 12},
      {59, 63, 1, 5, 126, 4},     // growth status
      {64, 64, 1, 1, 125, 13},    // perinatal R
      {65, 69, 1, 16, 136, 3},    // nutrition
      {70, 70, 1, 15, 148, 3},    // IMC
      {71, 73, 1, 13, 156, 3},    // development
      {74, 75, 1, 13, 164, 3},
      {76, 77, 1, 13, 171, 3},    // C8002
      {78, 81, 1, 7, 177, 6},     // counselling
      {82, 89, 1, 7, 184, 7},     // visits
      {90, 94, 1, 6, 195, 4},     // 99411
      {95, 96, 1, 7, 197, 13},    // group activities
      {97, 99, 1, 5, 207, 7, 2},  // IRA
      {100, 102, 1, 5, 211, 7, 2},
      {103, 103, 1, 5, 216, 7, 2},
      {104, 107, 1, 3, 223, 7, 2},  // EDA
      {108, 113, 1, 3, 228, 7, 2},
      {114, 115, 1, 14, 242, 7},  // anaemia and parasites
      {116, 118, 1, 6, 261, 6},   // U80
      {119, 120, 1, 4, 269, 8},
  };
  return b;
}

// From 2018, template "Reporte_Niño_2018". IRA rows 116 and 117 have their own sheet rows
// 223 and 224, which the template captions.
const Block& blocks_2018() {
  // The ninno rows are numbered afresh for this era, so a row number means something else than in
  // the 2016 table: vitamin A is row 62 here and row 46 there. Together the blocks cover all 139
  // rows. The IRA and EDA blocks use adjacent columns, so ninno (113, 3) goes to sheet column 9.
  static const Block b = {
      {1, 6, 1, 1, 10, 6},       {7, 13, 1, 1, 19, 6},       {14, 22, 1, 1, 10, 14},
      {23, 26, 1, 11, 44, 4},    {23, 26, 12, 12, 44, 16},   // control-number grid by rn
      {27, 32, 1, 11, 49, 4},    {27, 32, 12, 12, 49, 16},   // by gedad
      {33, 36, 1, 11, 60, 4},    {33, 36, 12, 12, 60, 16},   // U8172 by rn
      {37, 42, 1, 11, 65, 4},    {37, 42, 12, 12, 65, 16},   // U8172 by gedad
      {43, 46, 1, 7, 75, 8},     // screening
      {47, 47, 1, 10, 85, 6},    // Z292
      {48, 54, 1, 14, 92, 5},    // supplements
      {55, 61, 1, 13, 105, 5},   // supplement P codes
      {62, 62, 1, 10, 116, 4},   // vitamin A
      {63, 63, 1, 1, 120, 5},    {64, 67, 1, 1, 120, 16},    // Z391, Z0017
      {68, 72, 1, 1, 126, 5},    {73, 74, 1, 2, 126, 12},    // neonatal
      {75, 79, 1, 5, 138, 4},    // growth status
      {80, 80, 1, 1, 137, 13},   // perinatal R
      {81, 85, 1, 16, 148, 3},   // nutrition
      {86, 86, 1, 15, 160, 3},   // IMC
      {87, 89, 1, 13, 168, 3},   {90, 91, 1, 13, 176, 3},    // development
      {92, 93, 1, 13, 183, 3},   // C8002
      {94, 97, 1, 7, 189, 6},    // counselling
      {98, 105, 1, 7, 196, 7},   // visits
      {106, 110, 1, 6, 207, 4},  // 99411
      {111, 112, 1, 7, 209, 13},  // group activities
      {113, 115, 1, 5, 220, 7},  {116, 117, 1, 5, 223, 7},   {118, 120, 1, 5, 226, 7},  // IRA
      {121, 121, 1, 7, 232, 7},
      {122, 124, 1, 3, 241, 7},  {125, 130, 1, 3, 245, 7},   // EDA
      {131, 132, 1, 3, 256, 7},  // zinc
      {133, 134, 1, 14, 264, 7},  // anaemia and parasites
      {135, 137, 1, 6, 283, 6},  {138, 139, 1, 4, 291, 8},   // U80
  };
  return b;
}

// Row by row, zero-based: (1, 1) gives 0 and (2, 3) gives 16 + 2 = 18. It checks no range, and a
// row of 0 would wrap to a huge index, so callers test the bounds first.
size_t index_of(NinnoCell c) { return static_cast<size_t>((c.row - 1) * kNinnoColumns + (c.col - 1)); }

}  // namespace

NinnoSheetMap::NinnoSheetMap(const std::vector<Block>& blocks) : place_of_(kNinnoRows * kNinnoColumns, 0) {
  // Sheet cells taken so far, across all blocks; place_of_ does the same duty for the ninno side.
  std::set<std::pair<uint32_t, uint32_t>> used;
  for (const Block& b : blocks) {
    for (int r = b.first_row; r <= b.last_row; ++r) {
      for (int c = b.first_col; c <= b.last_col; ++c) {
        const NinnoCell cell{r, c};
        const SheetPlace place{b.sheet_row + static_cast<uint32_t>(r - b.first_row),
                               b.sheet_col + b.col_step * static_cast<uint32_t>(c - b.first_col)};
        // The order of the tests matters: the bounds come before index_of reads the array, and the
        // insert comes last because it also records the sheet cell as taken.
        if (r < 1 || r > kNinnoRows || c < 1 || c > kNinnoColumns || place_of_[index_of(cell)] != 0 ||
            !used.insert({place.row, place.col}).second)
          throw std::logic_error(fmt::format("the child-health sheet map writes ninno ({}, {}) or its cell twice", r, c));
        cells_.push_back({cell, place});
        // Taken after the push, the size is the new entry's index plus one, which keeps 0 free to
        // mean no place.
        place_of_[index_of(cell)] = static_cast<int>(cells_.size());
      }
    }
  }
}

// The first call builds both maps, whatever the year, so an overlap in either table stops both
// eras. Years before 2015 also get the 2016 map; callers must keep them out.
const NinnoSheetMap& NinnoSheetMap::for_year(int year) {
  static const NinnoSheetMap era_2016(blocks_2016());
  static const NinnoSheetMap era_2018(blocks_2018());
  return year >= 2018 ? era_2018 : era_2016;
}

std::optional<SheetPlace> NinnoSheetMap::place(NinnoCell cell) const {
  if (cell.row < 1 || cell.row > kNinnoRows || cell.col < 1 || cell.col > kNinnoColumns) return std::nullopt;
  const int at = place_of_[index_of(cell)];
  if (at == 0) return std::nullopt;
  return cells_[static_cast<size_t>(at - 1)].second;
}

// Expects exactly the form "n(12,3)". The prefix and suffix tests guarantee at least three
// characters, so the substr length cannot go below zero. Numbers outside the array still parse;
// place() turns those away.
std::optional<NinnoCell> ninno_cell(std::string_view target) {
  if (!target.starts_with("n(") || !target.ends_with(")")) return std::nullopt;
  const std::string_view inside = target.substr(2, target.size() - 3);
  const size_t comma = inside.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  NinnoCell cell{};
  const auto row = std::from_chars(inside.data(), inside.data() + comma, cell.row);
  const auto col = std::from_chars(inside.data() + comma + 1, inside.data() + inside.size(), cell.col);
  // Each number must fill its whole part: from_chars stops at the first foreign character, so
  // "n(1x,3)" is refused, as is "n(12, 3)", because it does not skip blanks.
  if (row.ec != std::errc() || row.ptr != inside.data() + comma || col.ec != std::errc() ||
      col.ptr != inside.data() + inside.size())
    return std::nullopt;
  return cell;
}

void check_rules_reach_sheet(const RuleTable& table, const NinnoSheetMap& map) {
  for (const CountingRule& rule : table.rules)
    for (const std::string& target : rule.targets) {
      const std::optional<NinnoCell> cell = ninno_cell(target);
      // This test must come first, since the next line dereferences the cell.
      if (!cell) throw RuleTableError(table.name, rule.line, fmt::format("{} is no cell n(ROW,COLUMN)", target));
      if (!map.place(*cell)) throw RuleTableError(table.name, rule.line, fmt::format("{} reaches no cell of the sheet", target));
    }
}

}  // namespace vok::talvero
