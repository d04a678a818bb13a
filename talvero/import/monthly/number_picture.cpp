/*
 * Lays out a number in a fixed-width picture, in whole units of its last decimal place. The value
 * is scaled and rounded once, then the integer digits are placed from the right and the decimals
 * filled in after the point. Anything that can't be shown whole comes back as asterisks.
 */
#include "talvero/import/monthly/number_picture.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace vok::talvero {

std::string picture_number(double value, std::string_view picture) {
  const size_t point = picture.find('.');
  const std::string_view integer_part = picture.substr(0, point);
  const size_t decimals = point == std::string_view::npos ? 0 : picture.size() - point - 1;
  const std::string overflow(picture.size(), '*');

  uint64_t scale = 1;
  for (size_t i = 0; i < decimals; ++i) scale *= 10;
  const double scaled = std::round(std::fabs(value) * static_cast<double>(scale));  // half away from zero
  // Catches NaN and infinity as well, and keeps the cast to uint64_t in range.
  if (!std::isfinite(scaled) || scaled >= 1.0e18) return overflow;
  const uint64_t units = static_cast<uint64_t>(scaled);
  // A value that rounds to zero loses its sign: -0.001 in "###.##" shows as 0.00.
  const bool negative = value < 0 && units != 0;

  std::string out(picture);
  // Integer places from the right; a thousands mark shows only between digits.
  const std::string digits = std::to_string(units / scale);
  size_t left = digits.size();  // digits[0, left) still to place
  size_t first_digit = integer_part.size();
  for (size_t i = integer_part.size(); i-- > 0;) {
    if (integer_part[i] == '#' && left > 0) {
      out[i] = digits[--left];
      first_digit = i;
    } else {
      // For 1234 in "##,###,###." one digit is left at the right-hand comma, so it is kept; none
      // is left at the other, which becomes a blank.
      out[i] = integer_part[i] == ',' && left > 0 ? ',' : ' ';
    }
  }
  // 1000 in "###.##" leaves one digit over; -100 fills all three places and has none for the sign.
  if (left > 0 || (negative && first_digit == 0)) return overflow;
  if (negative) out[first_digit - 1] = '-';

  if (decimals > 0) {
    uint64_t fraction = units % scale;
    for (size_t i = picture.size(); i-- > point + 1;) {
      out[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
  }
  return out;
}

}  // namespace vok::talvero
