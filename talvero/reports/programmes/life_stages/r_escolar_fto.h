#pragma once
// The school-health report: the records of the school-health care unit (302305) counted into
// the template "215_Reporte_Salud_Escolar_Fto2015" ("Hoja1"): attentions, group activities,
// nutrition, screening, diagnoses and vaccinations of children of 3 to 11 years, and the
// morbidity of the 203 diagnosis groups by sex and year of age.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The rule table's text, for its tests.
std::string_view r_escolar_fto_rules();

void r_escolar_fto(Session& session);

}  // namespace vok::talvero
