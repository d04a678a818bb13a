#pragma once
// The regular analytic immunization report: the vaccine doses of the scope and period by
// vaccine, dose, age band, sex, risk group, comorbidity and ethnicity, counted into one row of
// counters by the era's rules and written into the era's template
// "201_Reporte_Inmunizaciones_Analitico[_2017|_2018]" (".XLTX", then ".XLT"), sheet "Hoja1".

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto(Session& session);

}  // namespace vok::talvero
