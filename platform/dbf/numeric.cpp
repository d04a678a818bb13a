/*
 * Turns numbers into the right-aligned decimal text that a table stores, and back. format_number
 * scales and rounds in floating point, then hands a whole magnitude to format_scaled, which lays
 * out the digits; str wraps the pair for a string result. parse_number goes the other way,
 * collecting digits in an integer before one division.
 */
#include "platform/dbf/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vok::dbf {
namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                             1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void format_number(double value, uint16_t width, uint8_t decimals, char* out) {
  if (width == 0) return;
  if (decimals > 18 || !std::isfinite(value)) {
    std::memset(out, '*', width);
    return;
  }
  // Half away from zero, nudged so that a decimal half stored a hair below (1.005) still rounds up.
  const double raw = value * kPow10[decimals];
  // 2.345 with 2 decimals becomes 234.5 or a hair less, the nudge lifts it past the half, and 235
  // is laid out as 2.35.
  const double scaled = std::round(raw + std::copysign(std::max(1.0, std::fabs(raw)) * 1e-11, raw));
  // Just under the top of a 64-bit signed integer, so the cast below can't overflow.
  if (std::fabs(scaled) >= 9.2e18) {
    std::memset(out, '*', width);
    return;
  }
  const auto mantissa = static_cast<long long>(scaled);
  const bool negative = mantissa < 0;
  format_scaled(negative ? 0ULL - static_cast<unsigned long long>(mantissa) : static_cast<unsigned long long>(mantissa),
                negative, width, decimals, out);
}

void format_scaled(uint64_t magnitude, bool negative, uint16_t width, uint8_t decimals, char* out) {
  std::memset(out, ' ', width);
  uint64_t m = magnitude;
  char digits[48];
  int n = 0;
  // Digits from the right: the decimals, the point, then at least one integer digit.
  for (int i = 0; i < decimals; ++i) {
    digits[n++] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (decimals > 0) digits[n++] = '.';
  // Runs at least once, so magnitude 5 with 2 decimals gives 0.05.
  do {
    digits[n++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (negative) digits[n++] = '-';

  if (n > width) {
    std::memset(out, '*', width);
    return;
  }
  // digits holds the number backwards; this turns it round against the right edge.
  for (int i = 0; i < n; ++i) out[width - 1 - i] = digits[i];
}

std::string str(double value, uint16_t width, uint8_t decimals) {
  std::string s(width, ' ');
  format_number(value, width, decimals, s.data());
  return s;
}

double parse_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t mantissa = 0;
  int digits = 0;
  int fraction = 0;
  double big = 0;  // beyond 18 digits precision goes to floating point
  bool use_big = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    // 18 digits fit the integer and keep fraction within kPow10.
    if (digits < 18) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
      ++digits;
    } else {
      if (!use_big) big = static_cast<double>(mantissa);
      use_big = true;
      big = big * 10 + (text[i] - '0');
    }
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // Decimals past the 18th digit are dropped. "12.50" ends as 1250 with fraction 2, so 12.5.
      if (digits < 18 && !use_big) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
        ++digits;
        ++fraction;
      }
    }
  }
  double v = use_big ? big : static_cast<double>(mantissa) / kPow10[fraction];
  return negative ? -v : v;
}

}  // namespace vok::dbf
