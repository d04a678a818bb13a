/*
 * Runs the shared form report with sub-form codes of five characters.
 */
#include "talvero/reports/forms/r_form.h"

#include "talvero/reports/forms/form_report.h"

namespace vok::talvero {

void r_form(Session& session, std::string_view creporte) { forms::form_report(session, creporte, 5); }

}  // namespace vok::talvero
