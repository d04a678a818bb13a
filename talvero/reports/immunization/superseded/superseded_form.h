#pragma once
// What the superseded consolidated forms (Form B2 by sub-unit, Form B1 by usual residence,
// the HPV Form B3 and its extramural edition) share on the per-unit frame: their rule
// tables of counters col001 ... checked when they load, the counter column of each rule's
// target, the sheet's column layout (code, label, two empty fillers, the counters) and the
// run of the frame with one caption a row.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/unit_rows.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kSupersededCountFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

// The plan of the table `text` (named `name`) of counters col001 to col<columns>. Throws
// std::logic_error unless every target is one of them and every column but those of
// `unruled` (1-based) has a rule.
RulePlan superseded_plan(std::string_view name, std::string_view text, uint32_t columns,
                         std::initializer_list<uint32_t> unruled = {});
// The same for a table read already.
RulePlan superseded_plan(const RuleTable& table, uint32_t columns, std::initializer_list<uint32_t> unruled = {});

// The column (col001 is 0) of each target of `plan`, in target order.
std::vector<uint32_t> superseded_columns(const RulePlan& plan);

// A, B, C and D: the code, the label and two empty fillers, each `text_width` wide but the
// code (`code_width`); then `counters` counter columns of `counter_width` in the count format.
std::vector<UnitColumn> superseded_layout(double code_width, double text_width, uint32_t counters,
                                          double counter_width);

// Counts `passes` by `plan` over the records of `codes` (none: every record the run's terms
// take), and leaves ladata without a filter. `run` gives the terms and the captions.
std::vector<UnitRow> count_superseded(Session& session, UnitRun run, std::vector<UnitPass> passes,
                                      const RulePlan& plan, uint32_t columns);

// The passes of the scope for the forms that list the units of no Red or no Microred: at a
// DISA its Reds other than "00", then (with _vmnivel 3 and _cred "00") its Microreds of no Red,
// then (with _vmnivel 4 and _cmred "00") its establishments of neither; at a Red its Microreds
// other than "00", then its establishments of no Microred; at a Microred or an establishment
// the establishments of the Microred; at a department its provinces, at a province its
// districts, at a district its establishments; DISAs or departments at level 1 by
// _cnivelactual; none at the residence levels. _vmnivel, _cred and _cmred are lowered while the
// listings are made and put back by the level driver's guard. The DISA or department passes
// of level 1 see `whole_scope`, the others `units`.
std::vector<UnitPass> lowered_scope_passes(State& state, ListingSees whole_scope, ListingSees units);

}  // namespace vok::talvero
