#pragma once
// The non-communicable diseases report: nutritional and metabolic risk assessment, arterial
// hypertension and diabetes mellitus by age bracket, into the sheets "Valoración", "HTA" and
// "DM" of "Reporte_No_Trasmisibles_2016" (periods ending before 2017, whatever the year) or
// "Reporte_No_Trasmisibles_2017" (from 2017 on), each with its own rules and cell map.

#include "talvero/reports/programmes/life_stages/block_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

namespace life_stages {
// The layout of a period ending in `year`: every year has one.
const BlockLayout* no_trans_layout(int year);
}  // namespace life_stages

void r_no_trans(Session& session);

}  // namespace vok::talvero
