/*
 * Places rule targets in a flat row-major array and adds a counting pass's hits there. The compile
 * step tests the targets of each rule and keeps, by target number, the position each one has, so
 * count_into goes from hit to counter by index alone and parses no name again. The overload that
 * takes a column count only supplies the placing function and hands over to the other.
 */
#include "talvero/reports/programmes/sexual_reproductive/counter_array.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "talvero/framework/opener.h"
#include "talvero/reports/template/counting_pass.h"

namespace vok::talvero::sexual_reproductive {
std::optional<std::array<uint32_t, 2>> array_cell(std::string_view target, std::string_view array) {
  if (!target.starts_with(array) || target.size() < array.size() + 1 || target[array.size()] != '(' ||
      !target.ends_with(")"))
    return std::nullopt;
  const char* p = target.data() + array.size() + 1;
  const char* end = target.data() + target.size() - 1;
  std::array<uint32_t, 2> cell{};
  // The numbers are read as unsigned, so a sign, a blank, an overflowing number or an empty "()"
  // gives none. "mater_act(3,12)" gives {3, 12}.
  const auto [after_row, row_error] = std::from_chars(p, end, cell[0]);
  if (row_error != std::errc() || after_row == end || *after_row != ',') return std::nullopt;
  const auto [after_col, col_error] = std::from_chars(after_row + 1, end, cell[1]);
  if (col_error != std::errc() || after_col != end || cell[0] < 1 || cell[1] < 1) return std::nullopt;
  return cell;
}

CounterArrayRules compile_counter_rules(std::string_view name, std::string_view text, std::string_view array,
                                        uint32_t columns, const std::function<bool(uint32_t, uint32_t)>& on_sheet) {
  return compile_counter_rules(name, text, [&](std::string_view target) -> std::optional<size_t> {
    const auto cell = array_cell(target, array);
    if (!cell || (*cell)[1] > columns || !on_sheet((*cell)[0], (*cell)[1])) return std::nullopt;
    // With 10 columns, (3,4) gives 2 * 10 + 3 = 23. The column test above keeps (1,11) from
    // landing on the place of (2,1).
    return ((*cell)[0] - 1) * columns + ((*cell)[1] - 1);
  });
}

CounterArrayRules compile_counter_rules(std::string_view name, std::string_view text,
                                        const std::function<std::optional<size_t>(std::string_view)>& place) {
  const RuleTable table = RuleTable::parse(name, text);
  for (const CountingRule& rule : table.rules)
    for (const std::string& target : rule.targets)
      if (!place(target))
        throw RuleTableError(table.name, rule.line, fmt::format("{} reaches no cell of the sheet", target));
  CounterArrayRules out{RulePlan(table), {}};
  // `place` runs a second time here and must answer as it did in the check, since its result is
  // dereferenced untested.
  for (size_t t = 0; t < out.plan.target_count(); ++t) out.index_of.push_back(*place(out.plan.target(t)));
  return out;
}

void count_into(Session& session, const CounterArrayRules& rules, std::vector<double>& counters) {
  count_by_rules(
      session, rules.plan, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& cell : cells) cell.apply(counters[rules.index_of[cell.target]]);
      });
  session.areas.area(kLadataArea).clear_filter();
}

}  // namespace vok::talvero::sexual_reproductive
