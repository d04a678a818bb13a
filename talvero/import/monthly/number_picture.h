#pragma once
// Numbers written through a display picture, as the program's message texts show counts
// ("##,###,###.") and percentages ("###.##").

#include <string>
#include <string_view>

namespace vok::talvero {

// `value` laid out in `picture`: '#' a digit place, ',' a thousands mark, and at most one
// '.', the decimal point, followed by the decimal places. The result is as wide as the
// picture: the value is rounded half away from zero to the decimal places, its digits fill
// the integer places from the right, unused places and the marks left of the first digit
// are blanks, and a value below 1 shows one "0" before the point. A minus sign takes the
// place before the first digit. A value that does not fit gives '*' in every place.
//   picture_number(1234, "##,###,###.") == "     1,234."
//   picture_number(25, "###.##")        == " 25.00"
// REQUIRES: `picture` holds only '#', ',' and '.', with at least one '#' before any '.'.
std::string picture_number(double value, std::string_view picture);

}  // namespace vok::talvero
