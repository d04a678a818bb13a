#pragma once
// The activity code lists that the health-promotion rules count positions in, as one table
// of "%list" directives that every sheet's rule table is read with.

#include "talvero/records/rule_table.h"

namespace vok::talvero::health_promotion {

// The lists, read once. Throws RuleTableError when a list has other than its stated size,
// std::logic_error when one is missing or holds an element twice (trailing blanks ignored).
const RuleTable& code_lists();

}  // namespace vok::talvero::health_promotion
