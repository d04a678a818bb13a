/*
 * Runs described records through a rule plan by way of a real table file: the text and
 * parsed-table forms compile a plan and hand it to the plan form, which does the counting.
 */
#include "tests/support/rule_runner.h"

#include "platform/dbf/table.h"
#include "tests/support/temp_folder.h"

namespace vok::fixtures {

RuleTotals run_rules(std::string_view rules, const std::vector<Line>& records, const talvero::RuleContext& context) {
  return run_rules(talvero::RulePlan(talvero::RuleTable::parse("test rules", rules)), records, context);
}

RuleTotals run_rules_table(const talvero::RuleTable& rules, const std::vector<Line>& records,
                           const talvero::RuleContext& context) {
  return run_rules(talvero::RulePlan(rules), records, context);
}

RuleTotals run_rules(const talvero::RulePlan& plan, const std::vector<Line>& records, const talvero::RuleContext& context) {
  // Declared before the table, so it is destroyed after it and the folder goes only once the table
  // is closed.
  TempFolder tmp;
  const dbf::Table year = dbf::Table::open(write_year_table(tmp.path(), "vok", 2019, records), dbf::Access::ReadOnly);
  talvero::RecordItems items(year);
  talvero::RuleEvaluator evaluator(plan, context);
  std::vector<double> totals(plan.target_count(), 0);
  std::vector<talvero::RuleHit> hits;
  year.scan([&](const dbf::Row& row) {
    items.load(row);
    // The vector is reused for each row; without this, apply_hits() would add earlier rows' hits
    // again.
    hits.clear();
    evaluator.evaluate(items, hits);
    talvero::apply_hits(hits, totals);
  });
  RuleTotals out;
  for (size_t t = 0; t < plan.target_count(); ++t) out[plan.target(t)] = totals[t];
  return out;
}

}  // namespace vok::fixtures
