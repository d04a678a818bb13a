#pragma once
// r_prof: staff productivity (format 40a), on the general-report skeleton
// (general_report.h): per entity of each presentation level, a "TOTAL GENERAL ..." row with
// the column sums of its staff rows, then one row per profession and staff code with
// attended persons and attentions by condition at the service, home visits, and the
// activity counts and lab-value sums of r_prof.rules.
//
// Every record that the full record filter (FilterCad: with every sector chosen, sectors 1
// to 9 only) passes gives its staff code a row, counted or not. A row is keyed and stored
// by the staff member's profession in mstrpers (blank when the master lacks the staff code)
// and the record's own plaza; the names come from mstrpers and profesio, empty where they
// lack the codes.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The argument ("10901" from the menu) selects nothing.
void r_prof(Session& session, std::string_view creporte);

// The text of the report's counting rules: col01 to col10 of a staff row.
std::string_view r_prof_rules();

}  // namespace vok::talvero
