#pragma once
// r_gene16: attended persons and attentions at the service, the attentions split by the
// condition code, one row per financer ("A"), ethnic group of the period's ethnicity
// catalog ("B") or professional group of the staff member who gave the care ("C"), on the
// general-report skeleton (general_report.h).
//
// A record counts as AttendanceScreen takes it by its condition at the service and
// f_Validado passes it, whatever its age: "N" and "R" count as attended, every record as
// an attention, and the attentions again under new, continuing or re-entry.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene16(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_gene16_variant(std::string_view creporte);

}  // namespace vok::talvero
