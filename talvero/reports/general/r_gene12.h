#pragma once
// r_gene12: the extramural attentions by sex per age group of the chosen set ("A" only),
// on the attendance report (attendance_report.h).
//
// A record counts when it passes the period and scope, is no activity sheet (fichafam
// "APP", "AMS", "AAA"), carries the lab value "AE" but not the code 99344 in its slots, has
// the condition "N", "C" or "R" at the establishment, and passes f_Validado. Each record
// counted is an attention. Sex "M" is male, any other value female.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene12(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_gene12_variant(std::string_view creporte);

}  // namespace vok::talvero
