#pragma once
// The monthly import: one month of the register into the per-year tables.

#include <string_view>

#include "talvero/shell/session.h"

namespace vok::talvero {

// Imports the month `lmes` (two characters, leading zero) of the year `lanno` (four
// characters) from the register's data folder _vmpathvokdat.
void Gen_Form(Session& session, std::string_view lanno, std::string_view lmes);

}  // namespace vok::talvero
