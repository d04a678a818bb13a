#pragma once
// The words of a template description's lines: cells and blocks, columns and rows, numbers,
// colours, alignments and border lines. Each reader takes one word and throws
// std::invalid_argument, quoting the word and saying what was wanted, when it is not one.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/workbook/page_setup.h"
#include "platform/workbook/sheet.h"
#include "platform/workbook/style.h"

namespace vok::templates {

// A cell in capital letters and row number, "O1"; rows and columns within the sheet's limits.
workbook::CellRange read_cell(std::string_view word);
// A cell, or a block of cells from its top left to its bottom right corner, "A11:P12".
workbook::CellRange read_range(std::string_view word);
// A column, "B", or columns from first to last, "E:P": their numbers from 1.
std::pair<uint32_t, uint32_t> read_columns(std::string_view word);
// A row, "11", or rows from first to last, "11:12".
std::pair<uint32_t, uint32_t> read_rows(std::string_view word);
// A finite decimal number, "7.29", "-3", "1e3".
double read_number(std::string_view word);
// A colour of the default palette by its index, "3" (red), or "#RRGGBB" in hexadecimal.
workbook::Color read_color(std::string_view word);
// general, left, center, right, fill, justify, center-across.
workbook::HorizontalAlign read_horizontal(std::string_view word);
// bottom, top, center, justify.
workbook::VerticalAlign read_vertical(std::string_view word);
// portrait, landscape.
workbook::PageOrientation read_orientation(std::string_view word);
// a4, letter, legal, a3: the file's paper code.
uint8_t read_paper(std::string_view word);
// none, thin, medium, thick, dotted, dashed, double, hair.
workbook::BorderStyle read_border_style(std::string_view word);
// left, top, bottom, right, inside-vertical, inside-horizontal, or the groups outline (the
// four edges), inside (both inside lines) and all (the six).
std::vector<workbook::RangeEdge> read_edges(std::string_view word);

}  // namespace vok::templates
