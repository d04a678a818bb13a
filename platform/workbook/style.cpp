/*
 * Stores each distinct style once, its id being its position in a vector, with a hash map leading
 * back from style to id; intern() does all the adding and so keeps the two in step.
 */
#include "platform/workbook/style.h"

#include <bit>

namespace vok::workbook {
namespace {

void mix(size_t& seed, size_t value) { seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

size_t border_bits(const Border& b) {
  // The colour takes the low 32 bits: a thin (1) line in 0xFF0000 gives 0x100FF0000.
  return static_cast<size_t>(b.style) << 32 | (b.color.automatic() ? 0xFFFFFFFFu : b.color.rgb());
}

}  // namespace

size_t StyleTable::Hash::operator()(const Style& s) const {
  size_t seed = std::hash<std::string>{}(s.font_name);
  mix(seed, std::hash<std::string>{}(s.number_format));
  mix(seed, std::bit_cast<uint64_t>(s.font_size));
  mix(seed, static_cast<size_t>(s.bold) | static_cast<size_t>(s.italic) << 1 | static_cast<size_t>(s.wrap) << 2 |
                static_cast<size_t>(s.horizontal) << 8 | static_cast<size_t>(s.vertical) << 16 |
                static_cast<size_t>(s.indent) << 24);
  mix(seed, s.font_color.automatic() ? 0xFFFFFFFFu : s.font_color.rgb());
  mix(seed, s.fill.automatic() ? 0xFFFFFFFFu : s.fill.rgb());
  for (const Border* b : {&s.left, &s.right, &s.top, &s.bottom}) mix(seed, border_bits(*b));
  return seed;
}

// Being interned first gives the default style id 0, which is kDefaultStyle.
StyleTable::StyleTable() { intern(Style{}); }

StyleId StyleTable::intern(const Style& style) {
  const auto [it, added] = ids_.try_emplace(style, static_cast<StyleId>(styles_.size()));
  if (added) styles_.push_back(style);
  return it->second;
}

StyleId StyleTable::edited(StyleId id, const StyleEdit& edit) {
  // Works on a copy, since other cells may still hold the old id.
  Style changed = style(id);
  edit(changed);
  return intern(changed);
}

}  // namespace vok::workbook
