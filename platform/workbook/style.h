#pragma once
// Cell styles of the workbook model: colours, fonts, alignment, number formats, borders and
// fills. A workbook keeps each distinct style once in its StyleTable; cells hold its id.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace vok::workbook {

// The spreadsheet's default 56-colour palette as 0xRRGGBB; colour index i is entry i - 1.
inline constexpr std::array<uint32_t, 56> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //  1-8
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //  9-16
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 17-24
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 25-32
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 33-40
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 41-48
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 49-56
};

// The spreadsheet's automatic colour (the default), or a red-green-blue colour.
class Color {
 public:
  constexpr Color() = default;
  // REQUIRES: rrggbb <= 0xFFFFFF.
  static constexpr Color rgb(uint32_t rrggbb) { return Color(rrggbb); }
  // Colour `index` of the default palette: 1 black, 2 white, 3 red, ... 33 sky blue, ...
  // The file keeps its red-green-blue value. Throws std::out_of_range unless 1 <= index <= 56.
  static constexpr Color palette(int index) {
    if (index < 1 || index > static_cast<int>(kDefaultPalette.size()))
      throw std::out_of_range("no palette colour " + std::to_string(index) + " (1-56)");
    return Color(kDefaultPalette[static_cast<size_t>(index - 1)]);
  }

  constexpr bool automatic() const { return value_ == kAutomatic; }
  // 0xRRGGBB. REQUIRES: !automatic().
  constexpr uint32_t rgb() const { return value_; }

  constexpr bool operator==(const Color&) const = default;

 private:
  static constexpr uint32_t kAutomatic = 0xFFFFFFFFu;
  constexpr explicit Color(uint32_t value) : value_(value) {}

  uint32_t value_ = kAutomatic;
};

enum class HorizontalAlign : uint8_t { general, left, center, right, fill, justify, center_across };
enum class VerticalAlign : uint8_t { bottom, top, center, justify };

// The spreadsheet's line styles: "thin" is a continuous thin line, "dotted" a dotted thin one.
enum class BorderStyle : uint8_t { none, thin, medium, thick, dotted, dashed, double_line, hair };

struct Border {
  BorderStyle style = BorderStyle::none;
  Color color;  // automatic unless set
  bool operator==(const Border&) const = default;
};

// Everything a cell's look depends on. The default-constructed style is the spreadsheet's
// own default: its default font, general alignment, "General" number format, no lines, no fill.
struct Style {
  std::string font_name;  // empty: the default font
  double font_size = 0;   // points; 0: the default size
  bool bold = false;
  bool italic = false;
  Color font_color;
  HorizontalAlign horizontal = HorizontalAlign::general;
  VerticalAlign vertical = VerticalAlign::bottom;
  uint8_t indent = 0;  // levels
  bool wrap = false;
  std::string number_format;  // empty: "General"
  Border left, right, top, bottom;
  Color fill;  // automatic: no fill; any other colour: a solid fill

  bool operator==(const Style&) const = default;
};

using StyleId = uint32_t;
inline constexpr StyleId kDefaultStyle = 0;

// A change to a style, such as [](Style& s) { s.bold = true; }. The model calls it once per
// distinct style it changes, so it must depend on nothing but the style it is given.
using StyleEdit = std::function<void(Style&)>;

// The distinct styles of one workbook, each with an id: the same style always gets the same
// id, so comparing ids compares styles. Id kDefaultStyle is the default style.
class StyleTable {
 public:
  StyleTable();
  StyleTable(const StyleTable&) = delete;
  StyleTable& operator=(const StyleTable&) = delete;

  // The id of `style`, added when it is new.
  StyleId intern(const Style& style);
  // The id of style `id` changed by `edit`.
  StyleId edited(StyleId id, const StyleEdit& edit);
  // REQUIRES: id < size(). The reference lasts until the next intern() or edited().
  const Style& style(StyleId id) const { return styles_.at(id); }
  size_t size() const { return styles_.size(); }

 private:
  struct Hash {
    size_t operator()(const Style& style) const;
  };

  std::vector<Style> styles_;                          // by id
  std::unordered_map<Style, StyleId, Hash> ids_;
};

}  // namespace vok::workbook
