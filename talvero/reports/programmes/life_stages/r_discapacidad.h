#pragma once
// The disability report: rehabilitation procedures by condition group and life stage, code
// counts and the 99344 rows, and the programme's preventive activities, into the sheets
// "Discapacidad" and "Preventivo" of "Discapacidad_2015" (periods ending in 2015 or later),
// each with its print date.

#include "talvero/reports/programmes/life_stages/block_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

namespace life_stages {
// The layout of a period ending in `year`; none before 2015.
const BlockLayout* disability_layout(int year);
}  // namespace life_stages

void r_discapacidad(Session& session);

}  // namespace vok::talvero
