#pragma once
// The month's tables checked as quilmaro reads them, before it copies or evaluates them:
// the record table's rows are copied whole, field by field in the register's order, so a
// field renamed or moved would otherwise pass into every result table unseen.

#include <optional>
#include <string>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Why the month's page table (nombrevok1) or, after it, record table (nombrevoka) of
// `folder` (Windows form) can't be read as quilmaro reads it, naming the file and the
// field (reg::vok1_layout_refusal, reg::voka_layout_refusal), or that it can't be read at
// all ("No se puede leer el archivo voka0919.dbf"). nullopt when both agree; a missing
// table is passed over, since the step that needs it names it so. Reads the headers only;
// writes nothing.
std::optional<std::string> month_layout_refusal(const Session& session, const std::string& folder);

// month_layout_refusal() thrown as RefusedTable when there is one.
void require_month_layout(const Session& session, const std::string& folder);

}  // namespace vok::quilmaro
