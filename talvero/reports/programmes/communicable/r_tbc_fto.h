#pragma once
// Tuberculosis control (format 208): the records of the period and scope counted by the
// 228 rules of r_tbc_fto.rules into the counters of tbc_act, written into the sheet "Hoja1"
// of the template "208_Reporte_TBC_Fto2014" (".XLT", then ".XLTX") for every year from 2014.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_tbc_fto(Session& session);

// The report's counting rules (r_tbc_fto.rules, embedded).
std::string_view r_tbc_fto_rules();

}  // namespace vok::talvero
