#pragma once
// The rule engine: turns the imported month's care records into rule-cell rows of the
// year's for_<yyyy> table, from the shipped rule table ByPass.

#include "platform/dbf/transaction.h"
#include "talvero/import/import_month.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/import/rules/rule_set.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Replaces the month's rows of for_<yyyy> (created from Datos\for_xxxx.dbf when missing)
// with the rule cells of the month's rows of vok_<yyyy>.
//
// Shows "Procesando los archivos de origen", then after every 100th care record
// "- Procesando ITM3: " + the count (8 characters) + ". de " + the month's records (8
// characters) + " registros.". Loads Datos\ByPass.dbf in the order of Datos\bypass.idx
// and compiles every formula before anything is written; for_<yyyy> changes in one
// transaction, so an error leaves it as it was.
// Throws std::runtime_error naming ByPass, the row and the text of a formula that does
// not parse; dbf::TableError for a missing or unreadable table or index, or a for_<yyyy>
// that can't be opened exclusively.
void GeneraFor(Session& session, const ImportMonth& month);
// Datos\ByPass.dbf in the order of Datos\bypass.idx, every formula compiled; throws as
// GeneraFor does.
RuleSet load_import_rules(const State& state);
// The rule pass's progress from `done` to `done_now` of `records` care records: after
// every 100th, the "- Procesando ITM3" line GeneraFor shows.
void say_rule_progress(Session& session, size_t done, size_t done_now, size_t records);

}  // namespace vok::talvero
