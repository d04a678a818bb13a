/*
 * Reads lab text as a number, passing it to parse_number() only when a digit follows the optional
 * sign; "-3" is parsed, "-DU" gives 0 at once.
 */
#include "talvero/import/rules/lab_value.h"

#include "platform/dbf/compare.h"
#include "platform/dbf/numeric.h"

namespace vok::talvero {

double lab_number(std::string_view labconf) {
  const std::string_view text = dbf::trim(labconf);
  const size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (first >= text.size() || text[first] < '0' || text[first] > '9') return 0;
  return dbf::parse_number(text);
}

}  // namespace vok::talvero
