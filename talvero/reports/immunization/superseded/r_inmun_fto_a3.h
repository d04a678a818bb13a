#pragma once
// r_inmun_fto_a3: the superseded HPV Form A3 register, one row per girl with the dates of her
// three doses in the sheet "Form A - VPH". No menu entry runs it.

#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_a3(Session& session);

// The 2 codes of its extract.
std::span<const std::string_view> r_inmun_fto_a3_codes();

}  // namespace vok::talvero
