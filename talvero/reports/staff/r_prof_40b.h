#pragma once
// Health activities per staff member (format 40b): for each staff code with records in the
// scope and period, the records carrying the codes of twelve activity columns and the sums
// of the lab values keyed with some of them, one row per staff code in the template
// "Gral40b_Reporte_Actividades_Personal_Salud" (".XLT", then ".XLTX"), sheet "Hoja1".

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_prof_40b(Session& session);

// The report's counting rules (r_prof_40b.rules, embedded): col001 to col012 of a staff row.
std::string_view r_prof_40b_rules();

}  // namespace vok::talvero
