#pragma once
// r_tran: the communicable diseases under surveillance. Each row of the diagnosis table
// whose code the rules of r_tran.rules (ElDanoPos) map to one of the 80 disease rows of
// Datos\transm counts, whatever its class, when its sex is "M" or "F" and its age is
// encoded; each disease row has its rows "T", "M" and "F" and one column per age group of
// the chosen set, largest total first (diagnosis_report.h).

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_tran(Session& session);

// The text of the rules of ElDanoPos.
std::string_view r_tran_rules();

// ElDanoPos: the two-character disease row of a diagnosis code, "00" for none.
std::string ElDanoPos(std::string_view codigo);

}  // namespace vok::talvero
