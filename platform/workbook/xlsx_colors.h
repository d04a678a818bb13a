#pragma once
// The colours a workbook's styles name: red-green-blue values, palette indexes and theme
// colours with a tint, all turned into the model's colours.

#include <array>
#include <cstdint>
#include <optional>

#include <pugixml.hpp>

#include "platform/workbook/style.h"

namespace vok::workbook {

class FileColors {
 public:
  // `theme` is the root of the theme part, empty when the workbook has none (the default
  // Office theme then stands in); `styles` the root of the styles part, whose palette of
  // indexed colours may replace the default one.
  FileColors(const pugi::xml_node& theme, const pugi::xml_node& styles);

  // The colour element `color` (<color>, <fgColor>, ...): nullopt when there is none;
  // Color() for the automatic colour (auto="1", or palette entry 64, the system's
  // foreground); otherwise its red-green-blue value, with a theme colour's tint applied.
  // Throws std::invalid_argument for a value that is no colour.
  std::optional<Color> resolve(const pugi::xml_node& color) const;

 private:
  std::array<uint32_t, 12> theme_;   // by the styles' theme index: lt1, dk1, lt2, dk2, accents, links
  std::array<uint32_t, 64> indexed_;
};

}  // namespace vok::workbook
