/*
 * Holds the cell maps of the zoonosis sheets and the routine that writes a map to a sheet. Each
 * map pairs rows of a counter array with sheet rows; write_sheet_map walks the blocks, builds each
 * counter's name with counter_cell and asks the caller's function for its value. The lists of
 * array rows and sheet rows in a block are matched by position, so they must have the same length.
 */
#include "talvero/reports/programmes/communicable/zoonosis_sheets.h"

#include <fmt/format.h>

#include <numeric>

namespace vok::talvero {
namespace {

constexpr uint32_t kB = 2, kC = 3, kD = 4, kE = 5, kI = 9, kJ = 10;

// Array rows from `first` to `last`.
std::vector<uint32_t> rows(uint32_t first, uint32_t last) {
  // Both ends are included. `last` must not lie below `first`, or the unsigned size would wrap
  // round to a huge number.
  std::vector<uint32_t> out(last - first + 1);
  std::iota(out.begin(), out.end(), first);
  return out;
}
// The sheet rows of row pairs, from the first sheet row of each pair.
std::vector<uint32_t> pairs(std::initializer_list<uint32_t> first_rows) {
  std::vector<uint32_t> out;
  for (const uint32_t r : first_rows) out.insert(out.end(), {r, r + 1});
  return out;
}
// Starting at index 1 takes the second row of each pair: 23, 24, 26, 27 gives 24, 27.
std::vector<uint32_t> every_second(std::vector<uint32_t> all, size_t from) {
  std::vector<uint32_t> out;
  for (size_t i = from; i < all.size(); i += 2) out.push_back(all[i]);
  return out;
}

// Twenty pairs give the forty sheet rows for array rows 1 to 40. These lists are filled at program
// start, so the maps must not be asked for from another file's static initialiser, which may run
// earlier.
const std::vector<uint32_t> kUrbanPersonRows = pairs(
    {17, 25, 28, 31, 34, 39, 42, 47, 53, 56, 59, 68, 71, 78, 81, 85, 88, 91, 94, 97});
const std::vector<uint32_t> kUrbanActivityRows = {102, 103, 105, 106, 107, 110, 111, 112, 115,
                                                  116, 117, 120, 121, 122, 126, 127, 128};
const std::vector<uint32_t> kWildPersonRows = pairs({17, 25, 28, 31, 36, 42, 45, 48, 57, 60, 67, 70, 74, 77, 80, 83, 86});
const std::vector<uint32_t> kWildActivityRows = {90, 91, 93, 94, 95, 97, 98, 99};

SheetMap urban() {
  return {"RABIA URB.",
          SheetHeader{6, 8, 10, 131, kB, 8},
          {{"zoo_rabia", rows(1, 40), kUrbanPersonRows, 1, 6, kD},
           {"zoo_rabia", rows(41, 57), kUrbanActivityRows, 1, 1, kB}}};
}

// The wild block: rows `first` to `first` + 41 of `array`.
SheetMap wild(std::string_view array, uint32_t first, std::optional<SheetHeader> header) {
  return {"RABIA SILV.",
          header,
          {{array, rows(first, first + 33), kWildPersonRows, 1, 6, kD},
           {array, rows(first + 34, first + 41), kWildActivityRows, 1, 1, kB}}};
}

// Column 6 has its own block because only the second row of each pair has it. Columns 1 to 5 fill
// D to H, so it lands next to them in I.
SheetMap pre_exposure() {
  return {"RABIA PRE-EXPOSICION",
          std::nullopt,
          {{"zoo_rabia", rows(100, 105), {19, 20, 22, 23, 25, 26}, 1, 5, kD},
           {"zoo_rabia", {101, 103, 105}, {20, 23, 26}, 6, 6, kI}}};
}

// Column 6 is written for both rows of the third pair (25 and 26) but only for the second row of
// the other pairs.
SheetMap peste() {
  const std::vector<uint32_t> person_rows = {17, 18, 20, 21, 25, 26, 39, 40, 51, 52};
  return {"PESTE",
          SheetHeader{6, 10, 12, 89, kD, kJ},
          {{"peste_act", rows(1, 10), person_rows, 1, 5, kE},
           {"peste_act", {2, 4, 5, 6, 8, 10}, {18, 21, 25, 26, 40, 52}, 6, 6, kJ},
           {"peste_act", rows(11, 14), rows(71, 74), 1, 3, kC},
           {"peste_act", rows(15, 17), rows(78, 80), 1, 1, kC},
           {"peste_act", rows(18, 20), rows(84, 86), 1, 1, kC}}};
}

SheetMap ponzonosos() {
  const std::vector<uint32_t> person_rows = pairs({23, 26, 29, 32, 35, 41, 44, 47, 50, 53, 59, 62, 65});
  return {"PONZOÑOSOS",
          SheetHeader{6, 10, 12, 89, kD, kJ},
          {{"ponzonosos_act", rows(1, 26), person_rows, 1, 5, kE},
           {"ponzonosos_act", every_second(rows(1, 26), 1), every_second(person_rows, 1), 6, 6, kJ},
           {"ponzonosos_act", rows(27, 29), rows(70, 72), 1, 6, kE}}};
}

}  // namespace

const std::vector<SheetMap>& zoonosis_sheet_maps(int year) {
  // In this format zoo_rabia holds three sheets in turn: urban rows 1 to 57, wild 58 to 99 and
  // pre-exposure 100 to 105.
  static const std::vector<SheetMap> k2014 = {urban(), wild("zoo_rabia", 58, std::nullopt), pre_exposure(), peste(),
                                              ponzonosos()};
  // The wild counters have their own array here, numbered from 1, and there is no pre-exposure
  // sheet.
  static const std::vector<SheetMap> k2018 = {urban(), wild("zoo_rabia_silv", 1, SheetHeader{6, 8, 10, 102, kB, 8}),
                                              peste(), ponzonosos()};
  return year >= 2018 ? k2018 : k2014;
}

const SheetMap& peste_sheet_map() {
  static const SheetMap map = peste();
  return map;
}

// The row is padded to three digits, so row 2, column 6 of peste_act is peste_act_002_6. The
// zoonosis and plague reports look their totals up by this very name, so its form must match the
// targets in their rule tables.
std::string counter_cell(std::string_view array, uint32_t row, uint32_t column) {
  return fmt::format("{}_{:03}_{}", array, row, column);
}

void write_sheet_map(workbook::Sheet& sheet, const SheetMap& map, const HeaderTexts& header,
                     const std::function<double(std::string_view)>& count) {
  if (map.header) {
    const SheetHeader& h = *map.header;
    sheet.set_text(h.period_row, h.column, header.periodo);
    sheet.set_text(h.entity_row, h.column, header.entidad);
    sheet.set_text(h.criteria_row, h.column, header.criterio);
    sheet.set_text(h.date_row, h.date_column, header.fecha);
  }
  // Columns are offset from the block's first one: for peste_act row 1, column 5 goes to 5 + 5 - 1
  // = 9, cell I17. Zeros are written too, replacing what the template had in the cell.
  for (const CellBlock& block : map.blocks)
    for (size_t i = 0; i < block.rows.size(); ++i)
      for (uint32_t c = block.first_column; c <= block.last_column; ++c)
        sheet.set_number(block.sheet_rows[i], block.sheet_column + c - block.first_column,
                         count(counter_cell(block.array, block.rows[i], c)));
}

}  // namespace vok::talvero
