#pragma once
// The capita indicators report: 21 counts of the records that hold a capita code, one row per
// unit of the scope and of the levels below it, into the template "Reporte_Capita_2015"
// ("Hoja1", rows from 14).

#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The rule table's text, for its tests.
std::string_view r_capita_rules();

// The 65 whole codes of which a counted record holds one in a slot; checked when first used.
std::span<const std::string_view> capita_codes();
// Throws std::logic_error unless `codes` are 65 codes of 1 to 6 characters, none twice.
void check_capita_codes(std::span<const std::string_view> codes);

void r_capita(Session& session);

}  // namespace vok::talvero
