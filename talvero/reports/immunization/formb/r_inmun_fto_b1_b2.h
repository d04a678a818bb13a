#pragma once
// The consolidated Form B report (B1-B2: vaccination of children, women of child-bearing age
// and other groups): one row per sub-unit of the scope at each presentation level, counted
// from the vaccine extract of the period by the era's rules, in the template
// "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo|Ubigeo)_2017|_2018".

#include "talvero/reports/immunization/formb/formb_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The regular edition by default; an edition sets its extract codes, rules and title.
void r_inmun_fto_b1_b2(Session& session, const FormBEdition& edition = {});

}  // namespace vok::talvero
