#pragma once
// The rule test runner: care records in the fixture's one-line form go through a rule
// table, the totals of its counters come out; no report, no workbook.
//
//   const RuleTotals t = run_rules("col001: code \"U752\"\n", {rec("", {"DU752  3  "})});
//   EXPECT_EQ(t.at("col001"), 1);

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "tests/support/register_builder.h"

namespace vok::fixtures {

// Every target the table names with its total (0 when no record added to it).
using RuleTotals = std::map<std::string, double>;

// Parses `rules` (a rule table's text), writes `records` as a year care table in a fresh
// temporary folder and counts every record, in order, in the report's `context`. Throws
// what the parse throws.
RuleTotals run_rules(std::string_view rules, const std::vector<Line>& records, const talvero::RuleContext& context = {});
// The same with a compiled plan.
RuleTotals run_rules(const talvero::RulePlan& plan, const std::vector<Line>& records,
                     const talvero::RuleContext& context = {});
// The same for a table already parsed (a report's shipped table).
RuleTotals run_rules_table(const talvero::RuleTable& rules, const std::vector<Line>& records,
                           const talvero::RuleContext& context = {});

// The targets of `totals` that are not 0.
inline RuleTotals nonzero(const RuleTotals& totals) {
  RuleTotals out;
  for (const auto& [target, total] : totals)
    if (total != 0) out.emplace(target, total);
  return out;
}

}  // namespace vok::fixtures
