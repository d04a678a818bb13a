/*
 * Compares and trims table text through views, without allocating. Trimmed results point into the
 * caller's text and must not outlive it.
 */
#include "platform/dbf/compare.h"

namespace vok::dbf {

std::string_view trim_right(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

std::string_view trim(std::string_view s) {
  s = trim_right(s);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view remove_blanks(std::string_view s, std::span<char> out) {
  size_t n = 0;
  for (const char c : s) {
    if (c == ' ' || c == '\0') continue;
    if (n == out.size()) break;
    out[n++] = c;
  }
  return {out.data(), n};
}

bool equal_exact(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

bool equal_to_right_length(std::string_view a, std::string_view b) {
  // Blanks in b count here: "ABC" doesn't match "AB ".
  if (a.size() >= b.size()) return a.substr(0, b.size()) == b;
  // A shorter left-hand text counts as blank-padded to the right-hand length.
  return b.substr(0, a.size()) == a && trim_right(b.substr(a.size())).empty();
}

bool equal_to_shorter(std::string_view a, std::string_view b) {
  // An empty text gives n = 0 and matches anything. Blanks count, so "AB " and "ABC" differ at the
  // third character.
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  return a.substr(0, n) == b.substr(0, n);
}

}  // namespace vok::dbf
