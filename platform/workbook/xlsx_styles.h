#pragma once
// The cell formats of a workbook file's styles part, as styles of the workbook model.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/ooxml_package.h"
#include "platform/workbook/style.h"

namespace vok::workbook {

struct CellFormats {
  std::vector<StyleId> styles;  // by the file's format index (a cell's "s")
  std::vector<uint8_t> dates;   // 1 where that format shows a date
};

// Reads the cell formats of part `styles_part` ("" when the workbook has none: then it has
// one format, the default style), with the theme colours of part `theme_part` ("" when
// none), interning each format's style in `table`.
//
// A font of the spreadsheet's default (Calibri, 11 points, the theme's text colour) is the
// model's default font; "General" is the model's empty number format.
// Throws std::runtime_error naming the file and the part when a format names a font, fill,
// border or number format that isn't there, or a colour that is none.
CellFormats read_cell_formats(const OoxmlPackage& package, const std::string& styles_part, const std::string& theme_part,
                              StyleTable& table);

}  // namespace vok::workbook
