#pragma once
// A chart of a sheet in the workbook model: its type, title, series over ranges of the same
// sheet, and where it stands. Templates read into the model carry none; a report adds them.

#include <cstdint>
#include <string>
#include <vector>

namespace vok::workbook {

// A block of cells of the chart's sheet, both corners included, rows and columns from 1.
struct ChartRange {
  uint32_t first_row = 1, first_column = 1, last_row = 1, last_column = 1;
};

struct ChartSeries {
  std::string name;  // UTF-8; the legend's text
  ChartRange categories, values;
};

struct Chart {
  enum class Type { ClusteredColumn };
  Type type = Type::ClusteredColumn;
  std::string title;  // UTF-8
  std::vector<ChartSeries> series;
  uint32_t anchor_row = 1, anchor_column = 1;  // the cell under its top left corner
  uint32_t width = 480, height = 288;          // in pixels
};

}  // namespace vok::workbook
