#pragma once
// The counting rules of the Form B reports, one set per era of the period (the year of its
// end): the forms of 2013 or earlier (135 columns) and of 2014 to 2016 (191) as one rule
// table each, which other per-unit reports load as they stand; the 2018 form's 244 columns
// as one rule table; the 2017 form's 235 columns as the
// 2018 rules moved by a column map plus ten columns of rules of their own; and the edition
// by usual residence, which counts the influenza columns co168 to co173 of 2018 by rules of
// its own. Every table's totals are checked when it loads.

#include <cstdint>
#include <optional>
#include <string>

#include "talvero/records/rule_plan.h"
#include "talvero/records/rule_table.h"

namespace vok::talvero {

enum class FormBEra { Y2017, From2018, Until2013, Y2014To2016 };

// The era of a period that ends in `year`.
FormBEra formb_era(int year);

// The count columns of the era's form: 135, 191, 235 or 244.
uint32_t formb_columns(FormBEra era);

// The table of 2013 or earlier (191 rules in 118 columns of co001-co135; co009, co044,
// co059, co060, co062, co063, co067, co084, co085, co087, co088, co092, co109, co110, co112,
// co113 and co117 none) and of 2014 to 2016 (279 rules in 190 columns of co001-co191; co106
// none). Each throws std::logic_error when its totals differ.
const RuleTable& formb_rules_2013();
const RuleTable& formb_rules_2016();
// The 2014-2016 table as the nominal register applies it to every period ending up to 2016
// (287 rules in co001-co191): Form B's with the arms of periods ending 2013 or earlier of
// co008, co028, co040, co056, co074 and co092 and co106 set to 0. Throws std::logic_error
// when its totals differ.
const RuleTable& formb_register_rules_2016();
// The 2018 table (351 rules: 171 in 115 of co001-co116, co116 none; 180 in all 128 of
// co117-co244). Throws std::logic_error when its totals differ.
const RuleTable& formb_rules_2018();
// The 2017 table: the 2018 rules of the 225 mapped columns under their 2017 names, and the
// 17 rules of the ten columns of its own; every column co001-co235 has a rule.
const RuleTable& formb_rules_2017();
// The edition by usual residence: for 2018 the 2018 table with co168-co173 counted by its
// twelve rules; for 2017 the consolidated table.
const RuleTable& formb_residence_rules_2018();

// A 2018 column's counterpart in the 2017 form (1-based numbers); none when it has none.
std::optional<uint32_t> formb_2017_column(uint32_t column_2018);

// The era's compiled plan, built once per process.
const RulePlan& formb_plan(FormBEra era, bool residence);
// The column (co001 is 0) that target `target` of a Form B plan counts in.
uint32_t formb_column(const RulePlan& plan, uint32_t target);

// "coNNN".
std::string formb_counter_name(uint32_t column);

// The Form B rules applied as dates in place of counts (the nominal register): the era's
// rule set as the register takes it (up to 2016 the register's 2014-2016 table), without the 2018 alternative of an influenza item whose own lab is a group marker (the residence edition's
// co168-co173 are exactly that set).
const RulePlan& formb_dated_plan(FormBEra era);

// What one rule that holds writes into its dated column: a rule that adds 1 writes the
// record's date, the rule that sets its count to 0 writes "---", one that adds 0 writes
// nothing (and makes no row).
enum class DatedWrite { Nothing, Date, Dashes };
inline DatedWrite dated_write(const RuleHit& hit) {
  if (hit.set_zero) return DatedWrite::Dashes;
  return hit.value != 0 ? DatedWrite::Date : DatedWrite::Nothing;
}

}  // namespace vok::talvero
