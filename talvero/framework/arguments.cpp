/*
 * Finds an item by skipping one separator for each item before it, so empty items count too: in
 * "01;;02" item 2 is empty and item 3 is "02".
 */
#include "talvero/framework/arguments.h"

namespace vok::talvero {

std::string CArgumento(std::string_view lcad, int lposicion) {
  if (lposicion < 1) return {};
  size_t start = 0;
  for (int item = 1; item < lposicion; ++item) {
    const size_t separator = lcad.find(';', start);
    if (separator == std::string_view::npos) return {};
    start = separator + 1;
  }
  const size_t end = lcad.find(';', start);
  return std::string(lcad.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace vok::talvero
