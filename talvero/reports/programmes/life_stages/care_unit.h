#pragma once
// The care-unit term the programme reports add to FilterCad's: the care unit cod_servsa read
// as a number (the number its text begins with, leading blanks skipped).

#include <cstdint>
#include <string_view>

#include "register/care_record.h"

namespace vok::talvero::life_stages {

inline bool care_unit_is(std::string_view cod_servsa, int64_t unit) {
  return reg::leading_whole_number(cod_servsa) == unit;
}

}  // namespace vok::talvero::life_stages
