/*
 * Reads the text of string items and decodes the "_xHHHH_" escapes in it to UTF-8.
 * string_item_text() joins the pieces and passes them to decoded_text(), which copies bytes until
 * escape_at() finds an escape, pairs surrogates and has append_utf8() write the character.
 */
#include "platform/workbook/xlsx_text.h"

#include <cstdint>
#include <optional>

#include "platform/workbook/ooxml_package.h"

namespace vok::workbook {
namespace {

// The UTF-16 unit of the escape at `at`, if one is there.
std::optional<uint32_t> escape_at(std::string_view text, size_t at) {
  // An escape takes 7 bytes; the length is checked first, so the indexing after it stays inside
  // the text.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return std::nullopt;
  uint32_t unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const char h = text[i];
    const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    unit = unit << 4 | static_cast<uint32_t>(digit);
  }
  return unit;
}

// `cp` must not be a surrogate; decoded_text() replaces those beforehand. For example, 0xE9 gives
// the bytes C3 A9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string decoded_text(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const std::optional<uint32_t> unit = escape_at(text, i);
    if (!unit) {
      // Decoded output is never scanned again: "_x005F_x000A_" gives "_" and then copies "x000A_"
      // as it stands.
      out += text[i++];
      continue;
    }
    i += 7;
    uint32_t cp = *unit;
    if (cp >= 0xD800 && cp < 0xDC00) {
      const std::optional<uint32_t> low = escape_at(text, i);
      if (low && *low >= 0xDC00 && *low < 0xE000) {
        // D83D with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Without a matching low
        // half, `i` stays put and the next escape is decoded by itself.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
        i += 7;
      } else {
        cp = 0xFFFD;  // half a pair is no character
      }
    } else if (cp >= 0xDC00 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    append_utf8(out, cp);
  }
  return out;
}

std::string string_item_text(const pugi::xml_node& item) {
  std::string text;
  for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = local_name(c);
    if (name == "t") text += c.text().get();
    else if (name == "r") text += child_named(c, "t").text().get();
  }
  // Decoded only once joined, so an escape or a surrogate pair split between two runs is still
  // recognised.
  return decoded_text(text);
}

}  // namespace vok::workbook
