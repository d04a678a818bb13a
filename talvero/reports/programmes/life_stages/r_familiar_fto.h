#pragma once
// The family-health report: the records of the family-health care unit (302101) counted
// into the template "214_Reporte_Salud_Familiar": activities ("ACTIVIDADES"), one row per
// staff member ("PROFESIONAL") and the morbidity of the 203 diagnosis groups by sex and
// life stage ("MORBILIDAD").

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The rule table's text, for its tests.
std::string_view r_familiar_fto_rules();

void r_familiar_fto(Session& session);

}  // namespace vok::talvero
