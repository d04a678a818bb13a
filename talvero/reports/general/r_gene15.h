#pragma once
// r_gene15: attended persons, attentions and activities per establishment, the
// establishments grouped by their category (hospitals, health centres, health posts,
// institutes, then other types with a blank label) within each unit of the pass, on the
// general-report skeleton (general_report.h).
//
// Every record that f_Validado passes makes its establishment's row; the rules of
// r_gene15.rules then count it: a home visit, an extramural record or an activity sheet as
// an activity only, any other record by its condition at the establishment. A record whose
// establishment establec lacks stands on a row of its own cod_estab, with a blank category
// and an empty name, before the categories. The argument selects nothing.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene15(Session& session, std::string_view creporte);

// The text of the column rules.
std::string_view r_gene15_rules();

}  // namespace vok::talvero
