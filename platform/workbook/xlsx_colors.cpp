/*
 * Turns the colour elements of a spreadsheet's styles into Color values. The constructor fills two
 * lookup tables, theme colours and indexed palette, starting from defaults and overlaying what the
 * theme and styles define. resolve() then reads those tables for one element at a time, passing
 * theme colours with a tint through tinted(). Malformed colours throw std::invalid_argument, from
 * the constructor as well as from resolve().
 */
#include "platform/workbook/xlsx_colors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/workbook/ooxml_package.h"

namespace vok::workbook {
namespace {

// The default Office theme, in the order of its colour scheme: dk1, lt1, dk2, lt2,
// accent1-6, hlink, folHlink.
constexpr std::array<uint32_t, 12> kDefaultScheme = {0x000000, 0xFFFFFF, 0x1F497D, 0xEEECE1, 0x4F81BD, 0xC0504D,
                                                     0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
// Must stay in the order of kDefaultScheme: the constructor uses one index for both.
constexpr std::array<const char*, 12> kSchemeNames = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                                      "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
// Palette entries 0 to 7; the constructor puts kDefaultPalette right behind them, from entry 8.
constexpr std::array<uint32_t, 8> kFirstIndexed = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                                   0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
constexpr unsigned kSystemForeground = 64, kSystemBackground = 65;

// "FF1F497D" or "1F497D": the last six hex digits.
uint32_t hex_rgb(std::string_view text) {
  if (text.size() != 6 && text.size() != 8) throw std::invalid_argument("\"" + std::string(text) + "\" no es un color");
  // With eight digits the leading pair is dropped without being read, so "FF1F497D" and "1F497D"
  // both give 0x1F497D.
  const std::string_view rgb = text.substr(text.size() - 6);
  uint32_t value = 0;
  const auto [end, err] = std::from_chars(rgb.data(), rgb.data() + rgb.size(), value, 16);
  // from_chars stops quietly at the first character that is no hex digit, so the end must be
  // checked as well as the error.
  if (err != std::errc() || end != rgb.data() + rgb.size())
    throw std::invalid_argument("\"" + std::string(text) + "\" no es un color");
  return value;
}

// An explicit srgbClr wins; a sysClr counts only through the concrete colour in its lastClr. An
// entry with neither keeps the fallback.
uint32_t scheme_colour(const pugi::xml_node& entry, uint32_t fallback) {
  if (const pugi::xml_node srgb = child_named(entry, "srgbClr")) return hex_rgb(srgb.attribute("val").value());
  if (const pugi::xml_node sys = child_named(entry, "sysClr"); sys && sys.attribute("lastClr"))
    return hex_rgb(sys.attribute("lastClr").value());
  return fallback;
}

// One channel of an HSL colour, `t` being the hue shifted by a third of a turn for red and blue.
// The hue lies between 0 and 1, so a single step of 1 brings `t` back into range.
double hue_to_rgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

// `rgb` with its lightness moved by `tint` (-1 darker to black ... 1 lighter to white), as
// the spreadsheet applies a tint to a theme colour.
uint32_t tinted(uint32_t rgb, double tint) {
  const double r = (rgb >> 16 & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  double h = 0, s = 0, l = (hi + lo) / 2;
  // Greys skip this block: with `hi` equal to `lo` the divisions by `d` would be by zero. Their
  // saturation stays 0, and all three channels later take the lightness.
  if (hi > lo) {
    const double d = hi - lo;
    s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    // The hue counts in sixths of a turn from red; adding 6 when green is below blue keeps it from
    // going negative.
    h = hi == r ? (g - b) / d + (g < b ? 6 : 0) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
    h /= 6;
  }
  // A negative tint scales the lightness towards 0, a positive one closes part of the gap to 1:
  // 0.5 becomes 0.375 at -0.25 and 0.7 at 0.4. Pure red at 0.4 thus has `q` 1 and `p` 0.4, and
  // comes out as 0xFF6666.
  l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
  l = std::clamp(l, 0.0, 1.0);
  double nr = l, ng = l, nb = l;
  if (s > 0) {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    nr = hue_to_rgb(p, q, h + 1.0 / 3);
    ng = hue_to_rgb(p, q, h);
    nb = hue_to_rgb(p, q, h - 1.0 / 3);
  }
  const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(nr) << 16 | byte(ng) << 8 | byte(nb);
}

}  // namespace

FileColors::FileColors(const pugi::xml_node& theme, const pugi::xml_node& styles) {
  std::array<uint32_t, 12> in_scheme_order = kDefaultScheme;
  const pugi::xml_node colour_scheme = child_named(child_named(theme, "themeElements"), "clrScheme");
  for (size_t i = 0; i < kSchemeNames.size(); ++i)
    if (const pugi::xml_node entry = child_named(colour_scheme, kSchemeNames[i]))
      in_scheme_order[i] = scheme_colour(entry, kDefaultScheme[i]);
  // The styles count light before dark: theme 0 is lt1, theme 1 is dk1.
  theme_ = in_scheme_order;
  // The same swap for the second pair makes theme 2 lt2 and theme 3 dk2.
  std::swap(theme_[0], theme_[1]);
  std::swap(theme_[2], theme_[3]);

  std::copy(kFirstIndexed.begin(), kFirstIndexed.end(), indexed_.begin());
  std::copy(kDefaultPalette.begin(), kDefaultPalette.end(), indexed_.begin() + kFirstIndexed.size());
  size_t i = 0;
  // A palette in the styles overrides entries from 0 upwards: a short one leaves the later
  // defaults in place, and entries beyond the table are ignored.
  for_each_child(child_named(child_named(styles, "colors"), "indexedColors"), "rgbColor", [&](const pugi::xml_node& c) {
    if (i < indexed_.size()) indexed_[i++] = hex_rgb(c.attribute("rgb").value());
  });
}

// The first attribute present decides, in the order auto, rgb, theme, indexed. An empty optional
// means that no colour was given, which differs from Color(), the automatic colour.
std::optional<Color> FileColors::resolve(const pugi::xml_node& color) const {
  if (!color) return std::nullopt;
  if (true_attribute(color.attribute("auto"))) return Color();
  if (const pugi::xml_attribute rgb = color.attribute("rgb")) return Color::rgb(hex_rgb(rgb.value()));
  if (const pugi::xml_attribute theme = color.attribute("theme")) {
    const unsigned index = theme.as_uint(~0u);
    if (index >= theme_.size()) throw std::invalid_argument("no existe el color de tema " + std::string(theme.value()));
    const double tint = color.attribute("tint").as_double(0);
    // Without a tint the stored value is returned as it is, with no trip through HSL and its
    // rounding.
    return Color::rgb(tint == 0 ? theme_[index] : tinted(theme_[index], tint));
  }
  if (const pugi::xml_attribute indexed = color.attribute("indexed")) {
    const unsigned index = indexed.as_uint(~0u);
    // The table is asked first; the system indices below matter only where it has no entry. From
    // 128 on, an index it lacks is an error.
    if (index < indexed_.size()) return Color::rgb(indexed_[index]);
    if (index == kSystemBackground) return Color::rgb(0xFFFFFF);
    if (index == kSystemForeground || index < 128) return Color();  // other system colours: the automatic one
    throw std::invalid_argument("no existe el color de paleta " + std::string(indexed.value()));
  }
  return std::nullopt;
}

}  // namespace vok::workbook
