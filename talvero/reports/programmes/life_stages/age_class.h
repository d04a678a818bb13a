#pragma once
// The age classes ("%class") of a life-stage report's rule table, read by the report to key
// its records by column: the bands stay data of the table.

#include <cstdint>
#include <string_view>

#include "talvero/records/rule_table.h"

namespace vok::talvero::life_stages {

// The bands of the class `name` of `table`; throws std::logic_error when it has none.
const AgeClassDefinition& age_class(const RuleTable& table, std::string_view name);

// The value of the first band of `bands` that holds `edad`, 0 when none does.
int64_t age_class_value(const AgeClassDefinition& bands, int64_t edad);

}  // namespace vok::talvero::life_stages
