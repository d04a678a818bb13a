#pragma once
// The Form B report by usual residence: the consolidated report's columns, one row per
// province or district where the patients of the scope's establishments live, written only
// when it has a count; periods ending in 2017 or later, in the template
// "201_Reporte_Inmunizaciones_FtoB1B2(Reshab)_2017|_2018".

#include "talvero/reports/immunization/formb/formb_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The regular edition by default; an edition sets its rules and title.
void r_inmun_fto_b1_b2_reshab(Session& session, const FormBEdition& edition = {});

}  // namespace vok::talvero
