#pragma once
// r_form: the form report (form_report.h) of a three-character report group.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The form of report group `creporte` ("212", "303", "402", "401", "209"): sub-forms of
// five characters.
void r_form(Session& session, std::string_view creporte);

}  // namespace vok::talvero
