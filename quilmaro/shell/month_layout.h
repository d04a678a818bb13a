#pragma once
// The month's tables checked as quilmaro reads them, before it copies or evaluates them:
// the record table's rows are copied whole, field by field in the register's order, so a
// field renamed or moved would otherwise pass into every result table unseen.

#include <optional>
#include <string>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Why the month's record table (`records`, nombrevoka) or page table (nombrevok1) of
// `folder` (Windows form) can't be read as quilmaro reads it, naming the file and the
// field (reg::voka_layout_refusal, reg::vok1_layout_refusal), or that it can't be read at
// all ("No se puede leer el archivo voka0919.dbf"). nullopt when it agrees, and when it is
// missing: the step that needs it names it so. Reads the header only; writes nothing.
std::optional<std::string> month_table_refusal(const Session& session, const std::string& folder, bool records);

// Both month tables of `folder` checked so; throws RefusedTable with the first refusal,
// the page table's first.
void require_month_layout(const Session& session, const std::string& folder);

}  // namespace vok::quilmaro
