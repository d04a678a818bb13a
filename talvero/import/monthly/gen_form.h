#pragma once
// The monthly import: one month of the register into the per-year tables.

#include <optional>
#include <string_view>

#include "talvero/import/import_month.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The first year the import takes.
inline constexpr int kFirstImportYear = 2010;

// Why the import dialog refuses `year`: "El año no puede ser menor al año 2010", "El año no
// puede ser superior al año actual"; nothing when it takes it.
std::optional<std::string_view> import_year_refusal(int year, int current_year);

// The month `lmes` (two digits, 01 to 12) of the year `lanno` (four digits) as the passes
// over it take it, its year folder <_pathraiz>\<lanno>. Throws std::invalid_argument for
// text of another form.
ImportMonth import_month(const State& state, std::string_view lanno, std::string_view lmes);

// Imports the month `lmes` (two characters, leading zero) of the year `lanno` (four
// characters) from the register's data folder _vmpathvokdat. The care, diagnosis and
// rule-cell tables of the year and the staff catalog change in one transaction: after an
// error or a crash at any moment they are all as before, or all hold the month.
// True when the month was imported; false when the import ended early on one of its
// messages (a missing monthly table, no record to import, the user's No).
bool Gen_Form(Session& session, std::string_view lanno, std::string_view lmes);

}  // namespace vok::talvero
