#pragma once
// The health-promotion report: the activities of the period counted into twelve arrays and
// written into "403_Reporte_Bralto_Fto2016" (periods ending 2012 to 2017, four sheets) or
// "403_Reporte_Bralto_Fto2018" (2018 on, one sheet per budget programme). Some cells of the
// 2018 sheets count each session, person or establishment once per activity.

#include <string_view>
#include <vector>

#include "talvero/records/rule_table.h"
#include "talvero/state/session.h"

namespace vok::talvero {

namespace health_promotion {

// The era of a period ending in `year`: 2016 for 2012 to 2017, 2018 from 2018 on, 0 before.
int era_of(int year);
// The era's rule tables, each read with the code lists, in the order they run.
std::vector<RuleTable> era_tables(int era);
// The text of the sheet table `name` ("pp001" ... "ppotras"); empty for another name.
std::string_view rule_text(std::string_view name);
// The era's tables as one table, for one plan. Throws std::logic_error when a rule reaches a cell
// outside its array or outside its sheet's map.
const RuleTable& era_rules(int era);

}  // namespace health_promotion

void r_bralto_fto(Session& session);

}  // namespace vok::talvero
