#pragma once
// The dose extract's counting rules: the Form B rule set of the period's era as the Form B
// reports load and check it (from 2018 the set of the edition by usual residence, whose
// influenza columns co168-co173 take no group marker), with the comorbidity flag read
// without the entry 9999.

#include "talvero/records/rule_plan.h"
#include "talvero/records/rule_table.h"
#include "talvero/reports/immunization/formb/formb_rules.h"

namespace vok::talvero {

// Gives each rule whose condition can't hold outside a band of encoded ages that band, so that
// a plan passes over it untested for a record of another age, as it does a band loop's rule.
void pass_over_other_ages(RuleTable& table);

// The era's rules with every comorbidity test of the eleven lists made without 9999.
// Throws std::logic_error when the Form B table's totals differ.
const RuleTable& dose_rules(FormBEra era);
// Its compiled plan, built once per process.
const RulePlan& dose_plan(FormBEra era);

}  // namespace vok::talvero
