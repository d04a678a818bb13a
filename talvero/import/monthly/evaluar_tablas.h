#pragma once
// The validation of a month: every care record checked, the invalid ones counted, shown to
// the user and offered for export, and the user's choice whether to go on without them.

#include <cstdint>

#include "talvero/import/import_month.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Checks every live care record of the month in stored order (status text "Evaluando la
// validez de los registros") and returns the number of records to import:
//   - no invalid record: the records read (0 for an empty month), with nothing shown;
//   - else the box "Existen Registros Observados" (exclamation, Yes/No, No the default)
//     shows the counts; Yes gives records read - discarded, No gives 0. Either way the
//     observed records are then shown read-only in the window "Registros Observados", and
//     a question offers their export to observados.xls.
// The monthly tables are only read, inside their open marker; the observed-records table
// lives in Temp\ and is deleted on every way out.
// Throws dbf::TableError naming the table that can't be read.
uint32_t EvaluarTablas(Session& session, const ImportMonth& month, const MonthFiles& files);

}  // namespace vok::talvero
