#pragma once
// The working record table: the month's records of the chosen DISA in the month's result
// folder (named like the month's record table), on which the general checks set their flags.
//
// Fields, in order: every field of vok_inic; cat_estab and ambito of Final (null where Final
// has no row for the establishment); sw, t_error001 to t_error100 and modified, N(1), 0 when
// built. The engine's FoxPro layout.

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The working record table of the month: rutacalidad + nombrevoka + ".dbf", on the host.
std::filesystem::path working_table_path(const Session& session);

// The fields of a working record table built from tables of these layouts.
std::vector<dbf::FieldDef> working_table_fields(const dbf::Table& vok_inic, const dbf::Table& final_table);

// The catalog sets the checks 001-040 read: Establec of the month's result folder, parafecha
// and PARAEDAD of rutaubigeo, TABDIST, TABDIAG and TABLAUPS of rutabase. Throws MissingFile
// naming the first table missing. They serve the checks 041-092 too.
CheckCatalogs load_consistency_catalogs(const Session& session);

// Writes the working record table anew from vok_inic of the month's result folder and Final
// of rutaestablecimientos: the distinct rows of vok_inic, in their first order, each once per
// distinct (cat_estab, ambito) that Final gives its establishment, with the flags of the
// checks [first_flag, last_flag] set as each row is written. Returns the rows written.
// Throws MissingFile for a missing vok_inic or Final.
uint32_t build_working_table(const Session& session, const CheckCatalogs& catalogs, int first_flag, int last_flag);

// Runs the checks [first_flag, last_flag] over the working record table in one pass and
// writes back the rows whose flags changed. With `only_rows` (row numbers, ascending) only
// those rows are checked: the caller knows that no other row can fail a check of the range.
// Throws MissingFile when the table is missing.
void run_general_checks(const Session& session, const CheckCatalogs& catalogs, int first_flag, int last_flag,
                        const std::vector<uint32_t>* only_rows = nullptr);

// Shows `status` + " (<n>%)" + `tail` for each n of `percents`, in order.
void show_progress(Session& session, std::string_view status, std::initializer_list<int> percents,
                   std::string_view tail);

}  // namespace vok::quilmaro
