#pragma once
// UTF-8 checks the workbook needs: cells and sheet names must hold well-formed text, and the
// spreadsheet measures texts in UTF-16 units.

#include <cstddef>
#include <string>
#include <string_view>

namespace vok::workbook {

// `text` with every byte that starts no well-formed UTF-8 character replaced by U+FFFD, so
// that damaged text still lands in its cell; well-formed text comes back unchanged.
std::string repaired_utf8(std::string_view text);
bool is_valid_utf8(std::string_view text);
// True when no byte of `text` is above 0x7F; eight bytes a step.
bool is_ascii(std::string_view text);

// The length of well-formed `text` in UTF-16 units (a character beyond U+FFFF counts two).
size_t utf16_length(std::string_view text);

// The byte length of the longest start of well-formed `text` that is at most `units`
// UTF-16 units long and ends between two characters.
size_t utf16_prefix(std::string_view text, size_t units);

}  // namespace vok::workbook
