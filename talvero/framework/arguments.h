#pragma once
// The ";"-joined texts that pickers hand back and the scope chain keeps: the chosen row's
// fields at their stored widths, blank-padded, one after another.

#include <string>
#include <string_view>

namespace vok::talvero {

// The `lposicion`-th item of `lcad`, counted from 1, items being separated by ";".
// The item is returned unchanged, blanks included; the empty text when `lcad` has fewer
// items than that (or `lposicion` is below 1).
std::string CArgumento(std::string_view lcad, int lposicion);

}  // namespace vok::talvero
