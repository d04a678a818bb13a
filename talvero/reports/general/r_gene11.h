#pragma once
// r_gene11: attended persons and attentions, each by sex, per age group of the chosen set
// ("A"), per care unit ("B") or per financer ("C"), on the attendance report
// (attendance_report.h).
//
// A record counts when it passes the period and scope, is no activity sheet (fichafam
// "APP", "AMS", "AAA"), carries neither the code 99344 nor the lab value "AE" in any slot,
// has the condition "N", "C" or "R" (at the establishment for "A", at the service for "B"
// and "C"), and passes f_Validado. An attention is every record counted; an attended
// person one whose condition is "N" or "R". Sex "M" is male, any other value female.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene11(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_gene11_variant(std::string_view creporte);

}  // namespace vok::talvero
