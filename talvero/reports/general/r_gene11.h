#pragma once
// Attended persons and attentions, each by sex: per age group of the chosen set ("A"), per
// care unit ("B") or per financer ("C"), for the scope, period and filters of the main
// window; one list sheet for the scope and one per unit of each level below it.
// r_gene12 counts the extramural attentions per age group ("A" only).
//
// A record counts when it passes the period and scope, is no activity sheet (fichafam
// "APP", "AMS", "AAA"), carries neither the code 99344 nor the lab value "AE" in any slot
// (r_gene12: carries "AE"), has the condition "N", "C" or "R" (at the establishment for
// "A", at the service for "B" and "C"), and passes f_Validado. An attention is every record
// counted; an attended person one whose condition is "N" or "R". Sex "M" is male, any
// other value female.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_gene11(Session& session, std::string_view creporte);
void r_gene12(Session& session, std::string_view creporte);

}  // namespace vok::talvero
