#pragma once
// r_inmun_fto_a1: the superseded Form A1 children register, one row per person with the date
// of each of its eight doses in the sheet "Form A - Niño". No menu entry runs it.

#include <span>
#include <string_view>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_a1(Session& session);

// Its plan of eight dated columns, and the 26 codes of its extract.
const RulePlan& r_inmun_fto_a1_plan();
std::span<const std::string_view> r_inmun_fto_a1_codes();

}  // namespace vok::talvero
