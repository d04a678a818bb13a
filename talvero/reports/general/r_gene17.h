#pragma once
// r_gene17: home visits and referrals per age group of the chosen set, on the general-report
// skeleton (general_report.h), which no menu entry starts.
//   "A" family visits: "PRIMERA VISITA" and "TOTAL VISITAS", no total row;
//   "B" referral and counter-referral: "TOTAL GENERAL ..." and five rows, one per referral
//       code (U328, U329) or value ("TC", "RF", "CR").
// Every row of the variant is made by its entity's first counted record; the rows are listed
// by descending total. The rows are the rule tables r_gene17_a.rules and r_gene17_b.rules.
// Any other letter writes no sheet.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene17(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_gene17_variant(std::string_view creporte);

// The texts of the rule tables of "A" and "B".
std::string_view r_gene17_a_rules();
std::string_view r_gene17_b_rules();

}  // namespace vok::talvero
