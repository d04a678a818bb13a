#pragma once
// r_bucal_fto: the form report (form_report.h) of a four-character report group, the oral
// health forms.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The form of report group `creporte` ("209A", "209B"): sub-forms of six characters.
void r_bucal_fto(Session& session, std::string_view creporte);

}  // namespace vok::talvero
