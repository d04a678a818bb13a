#pragma once
// What the rule tests of the counter-array reports share: one record through a table, and
// the name of a counter cell.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/rule_runner.h"

namespace vok::talvero::testing {

// The cells that one record with `fields` and `slots` adds to, with what it adds.
inline fixtures::RuleTotals counted(std::string_view rules, const std::string& fields,
                                    const std::vector<std::string>& slots) {
  return fixtures::nonzero(fixtures::run_rules(rules, {fixtures::rec(fields, slots)}));
}

// "ARRAY(ROW,COL)", as the tables name a cell.
inline std::string counter_cell(std::string_view array, int row, int col) {
  return std::string(array) + "(" + std::to_string(row) + "," + std::to_string(col) + ")";
}

}  // namespace vok::talvero::testing
