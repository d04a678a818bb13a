/*
 * Checks, repairs and measures UTF-8. Validation and repair share character_length(), which judges
 * one character at a time; pure ASCII skips it through is_ascii(). The two UTF-16 functions look
 * at lead bytes alone and trust the text to be well formed, so unchecked text has to pass through
 * repaired_utf8() first.
 */
#include "platform/workbook/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace vok::workbook {
namespace {

// The byte length of the well-formed character at the start of `text`, 0 when there is none.
size_t character_length(std::string_view text) {
  // `text` must not be empty: the first byte is read before any size check.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || length > text.size()) return 0;
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};  // anything less is an overlong form
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool is_ascii(std::string_view text) {
  uint64_t any = 0;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    any |= word;
  }
  for (; at < text.size(); ++at) any |= static_cast<unsigned char>(text[at]);
  return (any & 0x8080808080808080u) == 0;
}

bool is_valid_utf8(std::string_view text) {
  if (is_ascii(text)) return true;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = character_length(text.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string repaired_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t n = character_length(text.substr(i));
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // One byte is skipped, not the length the lead byte promised, so a good character right
      // after a broken one survives. A three-byte character cut to two bytes yields two U+FFFD.
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

size_t utf16_prefix(std::string_view text, size_t units) {
  size_t bytes = 0;
  while (bytes < text.size()) {
    const auto lead = static_cast<unsigned char>(text[bytes]);
    const size_t width = lead >= 0xF0 ? 2 : 1;
    // A character of two units with one unit left ends the prefix, so a surrogate pair is never
    // split; with no units left, the next character stops here too.
    if (width > units) break;
    units -= width;
    bytes += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return bytes;
}

}  // namespace vok::workbook
