#pragma once
// The cells NAME(ROW, COL) a report's rules name, as places of its row-major counter grid.

#include <fmt/format.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "talvero/records/rule_plan.h"

namespace vok::talvero::life_stages {

// Per target of `plan`, its place (row - 1) * columns + (col - 1); throws std::logic_error
// for a target that is no cell of a `rows` by `columns` grid called `name`.
inline std::vector<size_t> grid_cells(const RulePlan& plan, const std::string& name, unsigned rows, unsigned columns) {
  std::vector<size_t> cells(plan.target_count(), 0);
  const std::string format = name + "(%u,%u)%n";
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& target = plan.target(t);
    unsigned row = 0, col = 0;
    int end = 0;
    if (std::sscanf(target.c_str(), format.c_str(), &row, &col, &end) != 2 || static_cast<size_t>(end) != target.size() ||
        row < 1 || row > rows || col < 1 || col > columns)
      throw std::logic_error(fmt::format("the rules of {} name no cell: {}", name, target));
    cells[t] = (row - 1) * columns + (col - 1);
  }
  return cells;
}

}  // namespace vok::talvero::life_stages
