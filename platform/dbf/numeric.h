#pragma once
// Numbers as dBASE writes them in N fields and as str(n, w, d) shows them.

#include <cstdint>
#include <string>
#include <string_view>

namespace vok::dbf {

// Writes `value` right-aligned in out[0, width) with `decimals` digits after the point,
// rounding half away from zero. A value that does not fit is written as asterisks.
// Allocates nothing.
void format_number(double value, uint16_t width, uint8_t decimals, char* out);
// The same of the number `magnitude` / 10^decimals, negative when `negative`, already rounded
// to its decimals: whole numbers are laid out without floating point. REQUIRES: decimals <= 18.
void format_scaled(uint64_t magnitude, bool negative, uint16_t width, uint8_t decimals, char* out);
std::string str(double value, uint16_t width, uint8_t decimals = 0);

// Reads a number as VAL() does: leading blanks, a sign, digits, a point and digits;
// it stops at the first other character. Blank or unreadable text gives 0.
double parse_number(std::string_view text);
// The integer part only (toward zero), without floating point. Inline and nearly free of
// branches: scans read an N field of every record with it.
inline int64_t parse_integer(std::string_view text) {
  int64_t value = 0;
  bool negative = false, started = false, stopped = false;
  for (const char c : text) {
    const bool digit = static_cast<unsigned char>(c - '0') < 10 && !stopped;
    value = digit ? value * 10 + (c - '0') : value;
    const bool sign = (c == '-' || c == '+') && !started && !stopped;
    negative |= sign && c == '-';
    const bool leading_blank = c == ' ' && !started;
    stopped |= !digit && !sign && !leading_blank;
    started |= digit || sign;
  }
  return negative ? -value : value;
}

}  // namespace vok::dbf
