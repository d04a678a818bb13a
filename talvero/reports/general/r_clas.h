#pragma once
// r_clas: the codes of one class of tabdiag ("2" to "7": procedures, health activities
// and the others) in the diagnosis table, one row per code with one column per age group
// of the chosen set, largest total first (diagnosis_report.h).

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_clas(Session& session, std::string_view cclase);
// Whether `cclase` names one of the report's variants (the others make no workbook).
bool r_clas_variant(std::string_view cclase);

}  // namespace vok::talvero
