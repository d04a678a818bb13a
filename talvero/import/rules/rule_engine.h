#pragma once
// The rule engine: turns the imported month's care records into rule-cell rows of the
// year's for_<yyyy> table, from the shipped rule table ByPass.

#include "talvero/import/import_month.h"
#include "talvero/shell/session.h"

namespace vok::talvero {

// Replaces the month's rows of for_<yyyy> (created from Datos\for_xxxx.dbf when missing)
// with the rule cells of the month's rows of vok_<yyyy>.
void GeneraFor(Session& session, const ImportMonth& month);

}  // namespace vok::talvero
