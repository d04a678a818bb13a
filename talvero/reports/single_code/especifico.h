#pragma once
// The single-code report: how often one diagnosis or procedure code was recorded, per
// establishment, in the period, scope and filters, from the diagnosis table cod_<yyyy> of
// the period-start year; one sheet "Hoja1" left open and unsaved.

#include <string>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The code as the dialog hands it on: upper-cased, trailing blanks removed.
std::string especifico_code(std::string_view typed);

// Counts the rows whose codigo equals `code` blank-padded (or cut) to six characters,
// compared only as a literal value.
void especifico(Session& session, std::string_view code);

}  // namespace vok::talvero
