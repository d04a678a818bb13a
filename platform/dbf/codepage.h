#pragma once
// Code pages of table text. Text stays in the table's bytes inside the engine and
// is decoded to UTF-8 only where it leaves for a window or a workbook.

#include <cstdint>
#include <string>
#include <string_view>

namespace vok::dbf {

enum class Codepage : uint16_t { Unknown = 0, CP437 = 437, CP850 = 850, CP1252 = 1252 };

// The code-page mark of header byte 29, and back. Unknown marks map to Unknown (read as CP1252).
Codepage codepage_from_mark(uint8_t mark);
uint8_t mark_from_codepage(Codepage cp);

// Bytes of the table's code page to UTF-8. Unknown is decoded as Windows-1252.
std::string to_utf8(std::string_view bytes, Codepage cp);
// UTF-8 to the code page; characters it lacks become '?'.
std::string from_utf8(std::string_view utf8, Codepage cp);

}  // namespace vok::dbf
