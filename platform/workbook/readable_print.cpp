/*
 * Decides whether a sheet still reads when shrunk to one page wide. The columns' full-size width
 * is set against the room between the page's side margins, both in points. readable_list_page()
 * offers a fitted page, and readable_across() keeps it or trades the fit for a fixed scale with
 * key columns repeated.
 */
#include "platform/workbook/readable_print.h"

#include <cmath>
#include <utility>

namespace vok::workbook {
namespace {

constexpr double kDefaultColumnWidth = 8.43;  // characters: the spreadsheet's own column
constexpr double kPointsPerPixel = 0.75;      // 72 points over 96 pixels an inch

// Width and height of each paper code, in inches.
std::pair<double, double> paper_inches(uint8_t paper) {
  switch (paper) {
    case kPaperA3: return {11.69, 16.54};
    case kPaperA4: return {8.27, 11.69};
    case kPaperLegal: return {8.5, 14};
    default: return {8.5, 11};
  }
}

}  // namespace

double printed_width_points(const Sheet& sheet, uint32_t first, uint32_t last) {
  double points = 0;
  for (uint32_t column = first; column <= last; ++column) {
    if (sheet.column_hidden(column)) continue;
    const double characters = sheet.column_width(column).value_or(kDefaultColumnWidth);
    // A default column is floor(8.43 * 7 + 5) = 64 pixels, so 48 points; a width of 0 adds no
    // padding either.
    if (characters > 0) points += std::floor(characters * 7 + 5) * kPointsPerPixel;
  }
  return points;
}

double printable_width_points(const PageSetup& page) {
  const auto [width, height] = paper_inches(page.paper);
  const double across = page.orientation == PageOrientation::landscape ? height : width;
  return (across - page.margins.left - page.margins.right) * 72;
}

PageSetup readable_across(const Sheet& sheet, uint32_t last_column, uint32_t key_columns, PageSetup page) {
  const double width = printed_width_points(sheet, 1, last_column);
  // On landscape A4 with the default margins 740.88 points are free, so 25 default columns (1200
  // points) stay fitted and 26 (1248) do not.
  if (width * kReadablePrintScale <= printable_width_points(page) * 100) return page;
  // Fitting wins over a scale, so both counts must be 0 for the scale to take effect.
  page.fit_width = 0;
  page.fit_height = 0;
  page.scale = kReadablePrintScale;
  page.title_first_column = key_columns > 0 ? 1 : 0;
  page.title_last_column = key_columns;
  return page;
}

PageSetup readable_list_page(const Sheet& sheet, uint32_t last_column, uint32_t key_columns, uint32_t title_first_row,
                             uint32_t title_last_row) {
  return readable_across(sheet, last_column, key_columns,
                         {.paper = kPaperA4,
                          .orientation = PageOrientation::landscape,
                          .fit_width = 1,
                          .fit_height = 0,
                          .title_first_row = title_first_row,
                          .title_last_row = title_last_row});
}

}  // namespace vok::workbook
