#pragma once
// The counting rules of the extramural Form B reports: for periods ending in 2017 (344 rules
// in co001-co235) and in 2018 or later (351 rules in co001-co244, co116 none), each table's
// totals checked per block of the sheet when it loads. Periods ending in 2016 or earlier are
// counted by the regular Form B rules of their era.

#include <string_view>

#include "talvero/reports/immunization/formb/formb_rules.h"

namespace vok::talvero {

inline constexpr std::string_view kExtramuralTitle = "VACUNACIÓN EXTRAMURAL";

// Each throws std::logic_error when a block's totals differ.
const RuleTable& extramural_rules_2017();
const RuleTable& extramural_rules_2018();

// The plan of the era: the extramural table from 2017, the regular one before (the same
// for either edition; the residence edition has no form before 2017).
const RulePlan& extramural_plan(FormBEra era, bool residence);

}  // namespace vok::talvero
