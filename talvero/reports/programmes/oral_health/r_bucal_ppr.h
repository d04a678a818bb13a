#pragma once
// The oral-health results report against the results-based budget targets: one year's care
// records counted by the rule table of the era of the period end into the arrays bucal_ppr
// and bucal_pse (2016) or bucal_2017, written into the era's template, "Hoja1" before 2016,
// "VOK-SBUCAL" and "VOK-PSE" in 2016, "VOK-SBUCAL" from 2017.

#include <cstdint>
#include <optional>
#include <string_view>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/oral_health/bucal_layouts.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_bucal_ppr(Session& session);

// The cell a target of an era's rule table names: "r2c15" row 2, column 15 of the era's
// array for "r" (bucal_pse for "p"); none for a name of another form or array.
struct BucalCell {
  BucalArray array;
  uint32_t row, column;
};
std::optional<BucalCell> bucal_cell(BucalEra era, std::string_view target);

// The era's rule table with the bands and lists of bucal_shared.rules. Throws
// RuleTableError naming the table and the line of a rule whose cell lies outside the era's
// cell maps.
RuleTable bucal_rule_table(BucalEra era);
// The shared table of directives (its bands and lists).
RuleTable bucal_shared_table();

}  // namespace vok::talvero
