#pragma once
// r_gene13: attended persons and attentions per age group of the chosen set, one row per
// district of residence ("A"), ethnic group of the period's ethnicity catalog ("B") or care
// unit ("C"), and the family plans drawn up and carried out per risk code ("D", which no
// menu entry starts), on the general-report skeleton (general_report.h).
//
// "A" to "C": a record counts as AttendanceScreen takes it (the condition at the
// establishment for "A" and "B", at the service for "C") and f_Validado passes it; its row
// is made then, and it counts in the first group holding its age, as attended when its
// condition is "N" or "R" and always as an attention. An age in no group counts nowhere
// ("B" and "C" show it). "D": records of every sheet but "APP" and "AMS", by the rules of
// r_gene13.rules, then f_Validado and the age group as in "B".
// Every group of the set gets two columns after the two totals.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene13(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_gene13_variant(std::string_view creporte);

// The text of the family-plan rules of "D".
std::string_view r_gene13_rules();

}  // namespace vok::talvero
