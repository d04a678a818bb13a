#pragma once
// r_morb: the diagnoses of class "1" (morbidity) of the diagnosis table per chapter
// ("10301"), group ("10302"), category ("10303") or the code itself ("10304"), each with
// its rows "T", "M" and "F" and one column per age group of the chosen set, largest total
// first (diagnosis_report.h). A code whose tabdiag row lacks the level's code counts on a
// triplet of its own with an empty code, last in its unit.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_morb(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_morb_variant(std::string_view creporte);

}  // namespace vok::talvero
