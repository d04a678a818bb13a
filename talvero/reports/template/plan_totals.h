#pragma once
// The counters of a template report that counts every record into one set of counters: the
// total of each target of its rule plan over the records FilterCad takes, read back by the
// target's name.

#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class PlanTotals {
 public:
  // REQUIRES: `plan` outlives the object.
  explicit PlanTotals(const RulePlan& plan) : plan_(plan), totals_(plan.target_count(), 0) {}

  // Every total back to 0.
  void zero() { totals_.assign(plan_.target_count(), 0); }
  // Adds ladata's records that FilterCad takes (count_by_rules).
  // REQUIRES: AbrirBD has opened ladata with its catalogs.
  void count(Session& session);
  // The total of `target`; 0 for a name no rule of the plan counts.
  double operator()(std::string_view target) const;

 private:
  const RulePlan& plan_;
  std::vector<double> totals_;  // by target number
};

}  // namespace vok::talvero
