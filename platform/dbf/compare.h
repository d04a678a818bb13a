#pragma once
// Text comparison as the two programs' platform compared stored text. talvero compares
// exactly (trailing blanks aside); quilmaro compares only as far as the right-hand text
// reaches, and its queries as far as the shorter text reaches.

#include <span>
#include <string_view>

namespace vok::dbf {

// Trailing blanks removed from the right.
std::string_view trim_right(std::string_view s);
std::string_view trim(std::string_view s);
// True when `s` is nothing but the blanks trim_right() removes: trim_right(s).empty().
// Inline, for loops that test many fields.
inline bool is_blank(std::string_view s) {
  for (const char c : s)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// `s` with every blank removed, inside the text too ("A P P1" gives "APP1"), laid into `out`;
// the result views `out`. Without allocating: a result longer than `out` is cut to its size,
// so `out` must hold one more character than the longest text the caller compares it with.
std::string_view remove_blanks(std::string_view s, std::span<char> out);

// Equal apart from trailing blanks: "AB " == "AB", "AB" != "ABC".
bool equal_exact(std::string_view a, std::string_view b);
// `a` begins with `b` (an empty `b` matches everything): "ABC" matches "AB", "AB" does not match
// "ABC"; a shorter `a` counts as blank-padded, so "AB" matches "AB  ".
bool equal_to_right_length(std::string_view a, std::string_view b);
// Equal as far as the shorter of the two reaches: "AB" and "ABC" match either way.
bool equal_to_shorter(std::string_view a, std::string_view b);

}  // namespace vok::dbf
