#include "talvero/reports/immunization/superseded/superseded_form.h"

#include <fmt/format.h>

#include <cstdio>
#include <set>
#include <stdexcept>

#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

// The 1-based column a target "colNNN" names; 0 when it names none.
uint32_t column_named(const std::string& name) {
  unsigned column = 0;
  char tail = 0;
  if (name.size() != 6 || std::sscanf(name.c_str(), "col%3u%c", &column, &tail) != 1) return 0;
  return column;
}

}  // namespace

RulePlan superseded_plan(std::string_view name, std::string_view text, uint32_t columns,
                         std::initializer_list<uint32_t> unruled) {
  RulePlan plan(RuleTable::parse(name, text));
  std::set<uint32_t> ruled;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const uint32_t column = column_named(plan.target(t));
    if (column < 1 || column > columns)
      throw std::logic_error(fmt::format("{}: {} is no counter of the form", name, plan.target(t)));
    ruled.insert(column);
  }
  const std::set<uint32_t> none(unruled);
  for (uint32_t c = 1; c <= columns; ++c)
    if (ruled.contains(c) == none.contains(c))
      throw std::logic_error(fmt::format("{}: col{:03d} {}", name, c, none.contains(c) ? "has a rule" : "has no rule"));
  return plan;
}

std::vector<uint32_t> superseded_columns(const RulePlan& plan) {
  std::vector<uint32_t> out;
  for (uint32_t t = 0; t < plan.target_count(); ++t) out.push_back(column_named(plan.target(t)) - 1);
  return out;
}

std::vector<UnitColumn> superseded_layout(double code_width, double text_width, uint32_t counters,
                                          double counter_width) {
  using F = UnitColumn::Field;
  std::vector<UnitColumn> layout = {
      {F::Codigo, 0, code_width, false}, {F::Descrip, 0, text_width, false}, {F::Filler, 0, text_width, false},
      {F::Filler, 0, text_width, false}};
  for (uint32_t c = 0; c < counters; ++c) layout.push_back({F::Counter, c, counter_width, true});
  return layout;
}

std::vector<UnitRow> count_superseded(Session& session, UnitRun run, std::vector<UnitPass> passes,
                                      const RulePlan& plan, uint32_t columns) {
  if (passes.empty()) return {};
  run.passes = std::move(passes);
  run.plan = &plan;
  run.columns = columns;
  run.column_of_target = superseded_columns(plan);
  std::vector<UnitRow> rows = count_unit_rows(session, run);
  session.areas.area(kLadataArea).clear_filter();
  return rows;
}

}  // namespace vok::talvero
