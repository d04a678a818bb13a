/*
 * Turns the cell formats of a styles part into interned model styles, each with a flag for dates.
 * A format names its font, fill, border and number format by id, so StylesPart first reads those
 * tables whole, and cell_style() then looks the ids up and joins the parts into one Style.
 * read_cell_formats() walks the formats in file order, because a format's position is the index
 * cells refer to it by. Values equal to the spreadsheet's defaults are reduced to the model's
 * empty ones while the tables are read.
 */
#include "platform/workbook/xlsx_styles.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/workbook/number_format.h"
#include "platform/workbook/xlsx_colors.h"

namespace vok::workbook {
namespace {

constexpr const char* kDefaultFontName = "Calibri";  // the font the writer gives the default style
constexpr double kDefaultFontSize = 11;
constexpr uint32_t kFirstCustomFormat = 164;         // ids below are the standard's own

// A font in the model's terms: an empty name and a size of 0 stand for the default font's, not for
// a failed reading.
struct FontPart {
  std::string name;
  double size = 0;
  bool bold = false;
  bool italic = false;
  Color color;
};

struct BorderPart {
  Border left, right, top, bottom;
};

// Compares without regard to case: setting bit 0x20 turns 'G' (0x47) into 'g' (0x67). The lengths
// are compared first, so std::equal never runs past the shorter text.
bool is_general(std::string_view code) {
  constexpr std::string_view kGeneral = "general";
  return code.size() == kGeneral.size() && std::equal(code.begin(), code.end(), kGeneral.begin(), [](char a, char b) {
           return (a | 0x20) == b;
         });
}

// <b/> is bold; <b val="0"/> is not.
bool flag(const pugi::xml_node& element) {
  if (!element) return false;
  const pugi::xml_attribute val = element.attribute("val");
  return !val || true_attribute(val);
}

// Several file styles fall on one model style: the dash-dot variants lose their pattern and keep
// only their weight, so "mediumDashDot" is medium and "dashDot" is dashed.
BorderStyle border_style(std::string_view name) {
  static const std::unordered_map<std::string_view, BorderStyle> kStyles = {
      {"thin", BorderStyle::thin},           {"medium", BorderStyle::medium},
      {"thick", BorderStyle::thick},         {"dotted", BorderStyle::dotted},
      {"dashed", BorderStyle::dashed},       {"double", BorderStyle::double_line},
      {"hair", BorderStyle::hair},           {"dashDot", BorderStyle::dashed},
      {"dashDotDot", BorderStyle::dashed},   {"mediumDashed", BorderStyle::medium},
      {"mediumDashDot", BorderStyle::medium}, {"mediumDashDotDot", BorderStyle::medium},
      {"slantDashDot", BorderStyle::medium},
  };
  const auto it = kStyles.find(name);
  // An edge without a style attribute arrives as "" and, like an unknown name, draws no line.
  return it == kStyles.end() ? BorderStyle::none : it->second;
}

HorizontalAlign horizontal_align(std::string_view name) {
  if (name == "left") return HorizontalAlign::left;
  if (name == "center") return HorizontalAlign::center;
  if (name == "right") return HorizontalAlign::right;
  if (name == "fill") return HorizontalAlign::fill;
  if (name == "justify" || name == "distributed") return HorizontalAlign::justify;
  if (name == "centerContinuous") return HorizontalAlign::center_across;
  return HorizontalAlign::general;
}

// Bottom is also the answer for a missing attribute, since a cell's text sits at the bottom unless
// the file says otherwise.
VerticalAlign vertical_align(std::string_view name) {
  if (name == "top") return VerticalAlign::top;
  if (name == "center") return VerticalAlign::center;
  if (name == "justify" || name == "distributed") return VerticalAlign::justify;
  return VerticalAlign::bottom;
}

class StylesPart {
 public:
  StylesPart(const OoxmlPackage& package, const std::string& part, const pugi::xml_node& root, const FileColors& colors)
      : package_(package), part_(part), colors_(colors) {
    for_each_child(child_named(root, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
      std::string code = f.attribute("formatCode").value();
      if (is_general(code)) code.clear();
      // Kept by id, not by position as the other tables are; a repeated id keeps its last code.
      number_formats_[f.attribute("numFmtId").as_uint()] = std::move(code);
    });
    // Fonts, fills and borders are named by position, so each element must add exactly one entry,
    // even one that reads as the default. Skipping one would shift the ids of all that follow.
    for_each_child(child_named(root, "fonts"), "font", [&](const pugi::xml_node& f) { fonts_.push_back(font(f)); });
    for_each_child(child_named(root, "fills"), "fill", [&](const pugi::xml_node& f) { fills_.push_back(fill(f)); });
    for_each_child(child_named(root, "borders"), "border", [&](const pugi::xml_node& b) { borders_.push_back(border(b)); });
  }

  Style cell_style(const pugi::xml_node& xf, size_t index) const {
    Style s;
    const FontPart& f = part_of(fonts_, xf, "fontId", "la fuente", index);
    s.font_name = f.name;
    s.font_size = f.size;
    s.bold = f.bold;
    s.italic = f.italic;
    s.font_color = f.color;
    s.fill = part_of(fills_, xf, "fillId", "el relleno", index);
    const BorderPart& b = part_of(borders_, xf, "borderId", "el borde", index);
    s.left = b.left;
    s.right = b.right;
    s.top = b.top;
    s.bottom = b.bottom;
    s.number_format = number_format(xf.attribute("numFmtId").as_uint(), index);
    if (const pugi::xml_node a = child_named(xf, "alignment")) {
      s.horizontal = horizontal_align(a.attribute("horizontal").value());
      s.vertical = vertical_align(a.attribute("vertical").value());
      // Capped before the cast to a byte: an indent of 300 becomes 255, where the cast alone would
      // wrap it to 44.
      s.indent = static_cast<uint8_t>(std::min(a.attribute("indent").as_uint(), 255u));
      s.wrap = true_attribute(a.attribute("wrapText"));
    }
    return s;
  }

 private:
  // A colour that can't be resolved surfaces as std::invalid_argument, which knows nothing of the
  // file; it is reported here with the file and the part.
  std::optional<Color> color(const pugi::xml_node& element) const {
    try {
      return colors_.resolve(element);
    } catch (const std::invalid_argument& e) {
      package_.fail(part_, e.what());
    }
  }

  FontPart font(const pugi::xml_node& f) const {
    FontPart font;
    font.name = child_named(f, "name").attribute("val").value();
    if (font.name == kDefaultFontName) font.name.clear();
    font.size = child_named(f, "sz").attribute("val").as_double(0);
    // Comparing doubles with == works here because 11 is exact in binary. A missing or negative
    // size also ends as 0, the default.
    if (font.size == kDefaultFontSize || font.size < 0) font.size = 0;
    font.bold = flag(child_named(f, "b"));
    font.italic = flag(child_named(f, "i"));
    // The theme's text colour without a tint is the automatic colour the writer writes so.
    const pugi::xml_node c = child_named(f, "color");
    // A missing theme attribute reads as "" and doesn't match, and a missing tint counts as 0.
    // Theme colour 1 with a tint of 0.5 is therefore resolved like any other colour.
    const bool theme_text = std::strcmp(c.attribute("theme").value(), "1") == 0 && c.attribute("tint").as_double(0) == 0;
    if (!theme_text) font.color = color(c).value_or(Color());
    return font;
  }

  // Only a solid fill shows one colour; its foreground is that colour (black when automatic).
  Color fill(const pugi::xml_node& f) const {
    const pugi::xml_node pattern = child_named(f, "patternFill");
    if (std::strcmp(pattern.attribute("patternType").value(), "solid") != 0) return Color();
    const Color fg = color(child_named(pattern, "fgColor")).value_or(Color());
    // Color() already means "no fill" in this table, so an automatic foreground has to become an
    // explicit black or the solid fill would be lost.
    return fg.automatic() ? Color::rgb(0) : fg;
  }

  // The side edges may go by "left" and "right" or by "start" and "end"; the first name wins when
  // both are there.
  Border edge(const pugi::xml_node& b, const char* name, const char* other_name) const {
    pugi::xml_node e = child_named(b, name);
    if (!e) e = child_named(b, other_name);
    Border line{border_style(e.attribute("style").value())};
    // The colour is looked at only when there is a line to draw, so a bad colour on an edge
    // without one raises no error.
    if (line.style != BorderStyle::none) line.color = color(child_named(e, "color")).value_or(Color());
    return line;
  }

  BorderPart border(const pugi::xml_node& b) const {
    return {edge(b, "left", "start"), edge(b, "right", "end"), edge(b, "top", "top"), edge(b, "bottom", "bottom")};
  }

  template <class Part>
  const Part& part_of(const std::vector<Part>& parts, const pugi::xml_node& xf, const char* attribute, const char* what,
                      size_t index) const {
    // A missing attribute reads as 0 and so names the first entry. With an empty table even that
    // fails the check below, as 0 >= 0.
    const unsigned id = xf.attribute(attribute).as_uint();
    if (id >= parts.size())
      package_.fail(part_, fmt::format("el formato de celda {} nombra {} {}, que no existe", index, what, id));
    return parts[id];
  }

  std::string number_format(uint32_t id, size_t index) const {
    // The file's own codes come first, even for an id below 164, so a file can redefine a built-in
    // format. From 164 on there is no built-in to fall back on, and an undefined id is an error.
    if (const auto it = number_formats_.find(id); it != number_formats_.end()) return it->second;
    if (id >= kFirstCustomFormat)
      package_.fail(part_, fmt::format("el formato de celda {} nombra el formato de número {}, que no existe", index, id));
    return builtin_number_format(id);
  }

  // These references are borrowed: the package, the part's name and the colours must outlive this
  // object.
  const OoxmlPackage& package_;
  const std::string& part_;
  const FileColors& colors_;
  std::unordered_map<uint32_t, std::string> number_formats_;
  std::vector<FontPart> fonts_;
  std::vector<Color> fills_;
  std::vector<BorderPart> borders_;
};

}  // namespace

CellFormats read_cell_formats(const OoxmlPackage& package, const std::string& styles_part, const std::string& theme_part,
                              StyleTable& table) {
  CellFormats formats;
  if (styles_part.empty()) {
    // Styles and dates grow together, here and below, so one format index serves both.
    formats.styles.push_back(kDefaultStyle);
    formats.dates.push_back(0);
    return formats;
  }
  pugi::xml_document theme;
  if (!theme_part.empty()) theme = package.parse(theme_part);
  const pugi::xml_document styles = package.parse(styles_part);
  const pugi::xml_node root = child_named(styles, "styleSheet");
  // Built in a lambda so that the result can be const while the errors of its construction are
  // still caught and reported.
  const FileColors colors = [&] {
    try {
      return FileColors(child_named(theme, "theme"), root);
    } catch (const std::invalid_argument& e) {
      package.fail(theme_part.empty() ? styles_part : styles_part + ", " + theme_part, e.what());
    }
  }();
  const StylesPart part(package, styles_part, root, colors);
  for_each_child(child_named(root, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
    // The count of formats read so far is this format's index from 0, which error messages quote.
    const Style style = part.cell_style(xf, formats.styles.size());
    formats.styles.push_back(table.intern(style));
    formats.dates.push_back(is_date_format(style.number_format) ? 1 : 0);
  });
  // A styles part that lists no cell formats still gets index 0, as a file without the part does.
  if (formats.styles.empty()) {
    formats.styles.push_back(kDefaultStyle);
    formats.dates.push_back(0);
  }
  return formats;
}

}  // namespace vok::workbook
