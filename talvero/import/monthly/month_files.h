#pragma once
// Where the register tables of the month being imported are.

#include <filesystem>
#include <optional>

#include "register/month_tables.h"
#include "talvero/import/import_month.h"
#include "talvero/state/session.h"

namespace vok::talvero {

using reg::MonthFiles;

// The month's voka<mm><yy>.dbf and vok1<mm><yy>.dbf in the register's data folder
// _vmpathvokdat, found without regard to case. When one is missing (the record table is
// looked for first), shows "No existe el archivo VOKA<mm><yy>.dbf" (or VOK1...) in the
// status window for 10 seconds and returns nullopt.
// Throws files::FileError when _vmpathvokdat names a drive that is not mapped.
std::optional<MonthFiles> find_month_files(Session& session, const ImportMonth& month);

}  // namespace vok::talvero
