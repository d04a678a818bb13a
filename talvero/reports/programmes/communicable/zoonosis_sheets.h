#pragma once
// The cell maps of the zoonosis workbook (format 401): which counter cell of which array
// goes to which cell of the sheets "RABIA URB.", "RABIA SILV.", "RABIA PRE-EXPOSICION",
// "PESTE" and "PONZOÑOSOS", with each sheet's header cells. A counter cell is named as the
// rule tables name it, ARRAY_RRR_C (zoo_rabia_017_3: row 17, column 3).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/sheet.h"

namespace vok::talvero {

// Array rows `rows` (one per sheet row of `sheet_rows`), array columns `first_column` to
// `last_column`, the first of them into sheet column `sheet_column`.
struct CellBlock {
  std::string_view array;
  std::vector<uint32_t> rows;
  std::vector<uint32_t> sheet_rows;
  uint32_t first_column, last_column;
  uint32_t sheet_column;
};

// The header cells of a sheet: period, entity and criteria in `column`, the print date in
// `date_column`.
struct SheetHeader {
  uint32_t period_row, entity_row, criteria_row, date_row;
  uint32_t column, date_column;
};

struct SheetMap {
  std::string_view sheet;
  std::optional<SheetHeader> header;
  std::vector<CellBlock> blocks;
};

// The sheets of the format of `year` (2014-2017, or 2018 and later), in the order they are
// written.
const std::vector<SheetMap>& zoonosis_sheet_maps(int year);
// The map of "PESTE", the same in both formats.
const SheetMap& peste_sheet_map();

// The name of a counter cell: zoo_rabia, 17, 3 gives "zoo_rabia_017_3".
std::string counter_cell(std::string_view array, uint32_t row, uint32_t column);

// The texts a sheet's header receives.
struct HeaderTexts {
  std::string_view periodo, entidad, criterio, fecha;
};
// Writes `map` into `sheet`: its header texts, then each counter cell as a number, the value
// `count` gives for its name.
void write_sheet_map(workbook::Sheet& sheet, const SheetMap& map, const HeaderTexts& header,
                     const std::function<double(std::string_view)>& count);

}  // namespace vok::talvero
