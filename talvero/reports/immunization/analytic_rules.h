#pragma once
// The counting rules and cell maps of the analytic immunization reports, one set per era of
// the period (the year of its end: before 2017, 2017, from 2018). The regular rules are
// rule tables of the record toolkit's language, embedded at build time; the extramural rules
// are derived from them (extramural_rules()), so the two reports can't drift apart. Every
// rule adds to one of the 244 counters of the report's one row, col001 to col244; the cell
// map writes the sums of the era's counters into the sheet "Hoja1".

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "talvero/records/rule_plan.h"
#include "talvero/records/rule_table.h"

namespace vok::talvero {

enum class AnalyticEra { Before2017, Y2017, From2018 };

// The era of a period that ends in `year`.
AnalyticEra analytic_era(int year);

// The template's base name of the era, shared by both reports.
std::string_view analytic_template(AnalyticEra era);

inline constexpr size_t kAnalyticCounters = 244;   // col001 to col244
inline constexpr size_t kAnalyticSums = 238;       // qota_act / qota_ve: col001 to col238
using AnalyticCounters = std::array<double, kAnalyticCounters + 1>;  // counter n at [n]

// The cells that receive counter `counter`'s sum.
struct CounterCells {
  uint16_t counter;
  std::array<std::string_view, 2> cells;  // the second empty when the counter has one cell
};
struct AnalyticCellMap {
  std::span<const CounterCells> counters;
  std::span<const std::string_view> zeros;  // cells that receive the constant 0
};
const AnalyticCellMap& analytic_cell_map(AnalyticEra era);

// The regular rule table of the era, parsed once; its totals are checked when it loads.
const RuleTable& regular_analytic_rules(AnalyticEra era);

// The extramural rules of the era, from the regular ones, rule by rule on the same counter:
// of the vaccine items of type D only those with a D-form lab value (D1, D2, D3, DU, DDA;
// from 2018 also BU on 90716) remain, so a group-dose form keeps its "DU " dose beside the
// group's marker; before 2017 a single marker beside a dose (labs "CE ", labs "G  " and its
// negation, labs "ST ") is sought in the ";" string instead. Throws std::logic_error when a
// rule would keep no alternative.
RuleTable extramural_rules(const RuleTable& regular, AnalyticEra era);

// The compiled plan of the era's regular or extramural rules, built once per process after
// the totals of its table and of the era's cell map have been checked (std::logic_error when
// they differ: 288, 332, 340 rules over 191, 223, 232 counters; 256, 291, 304 cell writes of
// which 8 constant; no cell written twice; every counter of the rules in a cell and no other).
// The plan numbers its targets; analytic_counter() gives each one's counter number.
const RulePlan& analytic_plan(AnalyticEra era, bool extramural);
uint16_t analytic_counter(const RulePlan& plan, uint32_t target);

}  // namespace vok::talvero
