/*
 * Finds an age class of a rule table by name and gives the value of the band that holds an age.
 */
#include "talvero/reports/programmes/life_stages/age_class.h"

#include <fmt/format.h>

#include <stdexcept>

namespace vok::talvero::life_stages {

const AgeClassDefinition& age_class(const RuleTable& table, std::string_view name) {
  for (const AgeClassDefinition& c : table.classes)
    if (c.name == name) return c;
  throw std::logic_error(fmt::format("the rules {} define no class {}", table.name, name));
}

int64_t age_class_value(const AgeClassDefinition& bands, int64_t edad) {
  // Both ends belong to the band; where bands overlap, the earlier wins.
  for (const auto& [from, to, value] : bands.bands)
    if (from <= edad && edad <= to) return value;
  return 0;
}

}  // namespace vok::talvero::life_stages
