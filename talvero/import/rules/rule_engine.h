#pragma once
// The rule engine: turns the imported month's care records into rule-cell rows of the
// year's for_<yyyy> table, from the shipped rule table ByPass.

#include "talvero/import/import_month.h"
#include "talvero/shell/session.h"

namespace vok::talvero {

// Replaces the month's rows of for_<yyyy> (created from Datos\for_xxxx.dbf when missing)
// with the rule cells of the month's rows of vok_<yyyy>.
//
// Shows "Procesando los archivos de origen", then after every 100th care record
// "- Procesando ITM3: " + the count (8 characters) + ". de " + the month's records (8
// characters) + " registros.". Loads Datos\ByPass.dbf in the order of Datos\bypass.idx
// and compiles every formula before anything is written; the new for_<yyyy> is written
// beside the old one and renamed over it at the end, so an error leaves it as it was.
// Throws std::runtime_error naming ByPass, the row and the text of a formula that does
// not parse; dbf::TableError for a missing or unreadable table or index, or a for_<yyyy>
// that can't be opened exclusively.
void GeneraFor(Session& session, const ImportMonth& month);
// The same, when GeneraVok has just written the month: only the care rows `care` are
// looked at, since no other row of the care table lies in the month.
void GeneraFor(Session& session, const ImportMonth& month, const ImportedRows& care);

}  // namespace vok::talvero
