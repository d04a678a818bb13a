/*
 * Counts with one shared key for every record, so the pass's cells land straight in one vector
 * indexed by target number; repeated count() calls add up until zero() clears them.
 */
#include "talvero/reports/template/plan_totals.h"

#include <span>

#include "talvero/reports/template/counting_pass.h"

namespace vok::talvero {

void PlanTotals::count(Session& session) {
  count_by_rules(
      session, plan_, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& cell : cells) cell.apply(totals_[cell.target]);
      });
}

double PlanTotals::operator()(std::string_view target) const {
  const std::optional<uint32_t> number = plan_.target_number(target);
  return number ? totals_[*number] : 0;
}

}  // namespace vok::talvero
