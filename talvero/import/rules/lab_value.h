#pragma once
// A slot's lab value read as a number, as counts that add lab values read it.

#include <string_view>

namespace vok::talvero {

// The number at the start of the blank-trimmed lab text: an optional sign, digits, and a
// decimal part ("12" gives 12, "1.5" 1.5, "3A" 3). A text that does not begin with a
// digit after its sign ("DU", "", ".5") gives 0.
double lab_number(std::string_view labconf);

}  // namespace vok::talvero
