#pragma once
// The child-health format (report group "301"): the children up to eleven years whose care
// records lie in the period, scope and filters, counted in one pass into the layout of the
// era of the period end, sheet "Reporte1" of its template (".XLTX", then ".XLT"):
//   to 2014    "301_Reporte_Niño": attended persons and attentions by five age codes, and
//              the 419 cells of the format-301 tally of the rule-cell table;
//   2015-2017  "Reporte_Niño_2016": the counting array ninno of r_ninno_fto_2016.rules;
//   from 2018  "Reporte_Niño_2018": ninno of r_ninno_fto_2018.rules.
// Activity sheets are counted like any record.

#include <string_view>

#include "talvero/records/rule_table.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_ninno_fto(Session& session);

// The counting rules of the era of a period ending in `year`, parsed and checked: every
// cell a rule fills (2015 on) reaches the era's sheet. Throws RuleTableError otherwise.
const RuleTable& r_ninno_fto_rules(int year);
// The template's base name for that year.
std::string_view r_ninno_fto_template(int year);

}  // namespace vok::talvero
