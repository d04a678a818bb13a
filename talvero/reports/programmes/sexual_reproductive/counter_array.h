#pragma once
// The rule table of a report that counts into one counter array (planif_act, mater_act):
// each rule names cells "ARRAY(ROW,COL)" that the report's cell map writes, checked when
// the table loads, and the pass adds every record's hits into the array.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero::sexual_reproductive {

struct CounterArrayRules {
  RulePlan plan;
  std::vector<size_t> index_of;  // by target number: the cell's place in the array, row-major
};

// The row and column of the target "`array`(ROW,COL)", both from 1; none for another name.
std::optional<std::array<uint32_t, 2>> array_cell(std::string_view target, std::string_view array);

// Parses the table `text` (named `name` in messages) whose targets are cells of `array`, an
// array `columns` wide. Throws RuleTableError naming the line of a target that is no cell of
// the array or that `on_sheet(row, col)` says the sheet never shows.
CounterArrayRules compile_counter_rules(std::string_view name, std::string_view text, std::string_view array,
                                        uint32_t columns, const std::function<bool(uint32_t, uint32_t)>& on_sheet);
// The same where `place(target)` gives each target's number in `index_of`, or none for a
// target the report does not count.
CounterArrayRules compile_counter_rules(std::string_view name, std::string_view text,
                                        const std::function<std::optional<size_t>(std::string_view)>& place);

// Adds ladata's records that FilterCad takes into `counters` (row-major) and then removes
// ladata's filter. REQUIRES: AbrirBD has opened ladata; `counters` holds every cell.
void count_into(Session& session, const CounterArrayRules& rules, std::vector<double>& counters);

}  // namespace vok::talvero::sexual_reproductive
