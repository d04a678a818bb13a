/*
 * Runs the shared form report with sub-form codes of six characters.
 */
#include "talvero/reports/forms/r_bucal_fto.h"

#include "talvero/reports/forms/form_report.h"

namespace vok::talvero {

void r_bucal_fto(Session& session, std::string_view creporte) { forms::form_report(session, creporte, 6); }

}  // namespace vok::talvero
