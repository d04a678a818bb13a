#pragma once
// A page setup a person can read. A sheet is fitted to one page wide only while that keeps
// it at kReadablePrintScale of its size or more; a wider one prints at that scale over as
// many pages wide as it takes, the columns that say what each row is on every page.

#include <cstdint>

#include "platform/workbook/page_setup.h"
#include "platform/workbook/sheet.h"

namespace vok::workbook {

// The smallest print scale, in percent, at which the register's forms are still read.
inline constexpr uint16_t kReadablePrintScale = 60;

// The width of columns `first` to `last` of `sheet` printed at full size, in points: each
// column's width in characters of the default font, 7 pixels a character and 5 of padding
// at 96 pixels an inch; 0 for a hidden column.
double printed_width_points(const Sheet& sheet, uint32_t first, uint32_t last);

// The width inside the side margins of `page` on its paper and orientation, in points;
// Letter when it states no paper.
double printable_width_points(const PageSetup& page);

// `page` when fitting columns 1 to `last_column` of `sheet` one page wide prints them at
// kReadablePrintScale or more; otherwise `page` without fitting, printed at that scale,
// columns 1 to `key_columns` repeated at the left of every page (none when 0).
// REQUIRES: `page` fits to one page wide; key_columns <= last_column.
PageSetup readable_across(const Sheet& sheet, uint32_t last_column, uint32_t key_columns, PageSetup page);

// How a list sheet of columns 1 to `last_column` prints: landscape on A4, rows
// `title_first_row` to `title_last_row` on every page, readable_across() with `key_columns`.
PageSetup readable_list_page(const Sheet& sheet, uint32_t last_column, uint32_t key_columns, uint32_t title_first_row,
                             uint32_t title_last_row);

}  // namespace vok::workbook
