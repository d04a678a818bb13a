/*
 * Holds what the superseded forms share: checked rule plans, the sheet layout, the unit passes of
 * a scope and the counting run. superseded_plan ties each target of a rule table to a form column
 * counted from 1, and superseded_columns turns the same targets into counters from 0.
 * count_superseded joins plan, passes and columns into one run and returns the rows that the forms
 * write out.
 */
#include "talvero/reports/immunization/superseded/superseded_form.h"

#include <fmt/format.h>

#include <cstdio>
#include <set>
#include <stdexcept>

#include "talvero/framework/level_driver.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

// The 1-based column a target "colNN" or "colNNN" names; 0 when it names none.
uint32_t column_named(const std::string& name) {
  unsigned column = 0;
  char tail = 0;
  // The closing %c catches leftovers: "col012" converts one item and gives 12, while "col12x"
  // converts two and gives 0.
  if ((name.size() != 5 && name.size() != 6) || std::sscanf(name.c_str(), "col%3u%c", &column, &tail) != 1) return 0;
  return column;
}

// The pass of `level` with the scope as it stands: Reds other than "00" of the DISA,
// Microreds other than "00" of the Red, establishments of the Microred (of the district at
// scope level 8), provinces of the department, districts of the province.
UnitPass lowered_pass(const State& state, int level, ListingSees sees) {
  UnitPass p;
  p.level = level;
  p.sees = sees;
  UnitListing& l = p.listing;
  switch (level) {
    case 3: l.disa = state._cdisa, l.red_assigned = true; break;
    case 4: l.disa = state._cdisa, l.red = state._cred, l.mic_assigned = true; break;
    // Scope level 8 is a district, so its establishments are bound by residence codes instead of
    // DISA, Red and Microred.
    case 5:
      if (state.settings._vmnivel == 8)
        l.dpto = state._cdpto, l.prov = state._cprov, l.dist = state._cdist;
      else
        l.disa = state._cdisa, l.red = state._cred, l.mic = state._cmred;
      break;
    case 7: l.dpto = state._cdpto; break;
    case 8: l.dpto = state._cdpto, l.prov = state._cprov; break;
    default: break;
  }
  return p;
}

}  // namespace

RulePlan superseded_plan(std::string_view name, std::string_view text, uint32_t columns,
                         std::initializer_list<uint32_t> unruled) {
  return superseded_plan(RuleTable::parse(name, text), columns, unruled);
}

RulePlan superseded_plan(const RuleTable& table, uint32_t columns, std::initializer_list<uint32_t> unruled) {
  const std::string& name = table.name;
  RulePlan plan(table);
  std::set<uint32_t> ruled;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const uint32_t column = column_named(plan.target(t));
    if (column < 1 || column > columns)
      throw std::logic_error(fmt::format("{}: {} is no counter of the form", name, plan.target(t)));
    ruled.insert(column);
  }
  const std::set<uint32_t> none(unruled);
  // A column must either have a rule or be listed in `unruled`, not both and not neither. With
  // three columns and {2} unruled, col01 and col03 pass; adding col02 throws "has a rule",
  // dropping col03 throws "has no rule". Several targets may share a column.
  for (uint32_t c = 1; c <= columns; ++c)
    if (ruled.contains(c) == none.contains(c))
      throw std::logic_error(fmt::format("{}: col{:03d} {}", name, c, none.contains(c) ? "has a rule" : "has no rule"));
  return plan;
}

// Expects a plan whose targets all name columns, as superseded_plan ensures; the 0 for an unnamed
// column would wrap to the largest uint32_t.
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
  // Counter c stands at layout index 4 + c, after the four caption columns.
  for (uint32_t c = 0; c < counters; ++c) layout.push_back({F::Counter, c, counter_width, true});
  return layout;
}

std::vector<UnitRow> count_superseded(Session& session, UnitRun run, std::vector<UnitPass> passes,
                                      const RulePlan& plan, uint32_t columns) {
  if (passes.empty()) return {};
  run.passes = std::move(passes);
  // The run keeps only a pointer, and it ends with this call, so the plan need not live longer
  // than that.
  run.plan = &plan;
  run.columns = columns;
  run.column_of_target = superseded_columns(plan);
  std::vector<UnitRow> rows = count_unit_rows(session, run);
  // Cleared after the rows are in hand, so that no filter stays on the shared area for whatever
  // runs next.
  session.areas.area(kLadataArea).clear_filter();
  return rows;
}

std::vector<UnitPass> lowered_scope_passes(State& state, ListingSees whole_scope, ListingSees units) {
  // lowered_pass reads the live state, so the scope is really changed below; `keep` puts it back
  // on return, also when something throws.
  const ScopeKeeper keep(state);
  std::vector<UnitPass> passes;
  const auto add = [&](int level) { passes.push_back(lowered_pass(state, level, units)); };
  switch (state.settings._vmnivel) {
    case 1: passes.push_back(lowered_pass(state, state._cnivelactual == "G" ? 6 : 2, whole_scope)); break;
    case 2:
      // Scope level 2 yields three passes: the Reds other than "00", then the Microreds other than
      // "00" of Red "00", then the establishments of Microred "00" in that Red. Each pass copies
      // the codes when it is added, so every change of state has to stand before its add.
      add(3);
      state.settings._vmnivel = 3, state._cred = "00";
      add(4);
      state.settings._vmnivel = 4, state._cmred = "00";
      add(5);
      break;
    case 3:
      add(4);
      state.settings._vmnivel = 4, state._cmred = "00";
      add(5);
      break;
    // The three levels share a pass level but not a listing: 4 and 5 list by the Microred, 8 by
    // the district.
    case 4: case 5: case 8: add(5); break;
    case 6: add(7); break;
    case 7: add(8); break;
    default: break;
  }
  return passes;
}

}  // namespace vok::talvero
