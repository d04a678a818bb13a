#pragma once
// Upper and lower case of UTF-8 text for the letters the register's texts use: ASCII and
// the Latin-1 letters (U+00C0-U+00DE and U+00E0-U+00FE, the signs U+00D7 and U+00F7 aside),
// whose two cases have the same UTF-8 length, so a text keeps its length.

#include <string>
#include <string_view>

namespace vok::text {

std::string upper_latin(std::string_view utf8);
std::string lower_latin(std::string_view utf8);
// Equal but for the case of those letters.
bool equal_ignoring_latin_case(std::string_view a, std::string_view b);

}  // namespace vok::text
