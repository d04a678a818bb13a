#pragma once
// The mental-health report: activities and diagnoses by age band and sex, persons attended
// and attentions for groups of mental and behavioural diagnoses, those under 18 at one care
// unit, and group and family activities with their participants, into the sheets "Hoja1"
// and "Hoja2" of "203_Reporte_Salud_Mental" (periods ending in 2013 or later).

#include "talvero/reports/programmes/life_stages/block_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

namespace life_stages {
// The layout of a period ending in `year`; none before 2013.
const BlockLayout* mental_layout(int year);
}  // namespace life_stages

void r_mental_fto(Session& session);

}  // namespace vok::talvero
