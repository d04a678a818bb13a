#pragma once
// The ethnicity catalog of the period: the records of a period that starts in 2017 or
// earlier carry the ethnicity codes of Datos\tabetnia, later ones those of
// Datos\etnias_2018, each grouped by its own codgen.

#include <string_view>

#include "talvero/state/state.h"

namespace vok::talvero {

// The last period-start year whose records use tabetnia's codes.
inline constexpr int kLastTabetniaYear = 2017;

// "tabetnia" or "etnias_2018" (the file name without ".dbf"), by the year of _vmfechaini.
inline std::string_view period_ethnicity_catalog(const Settings& settings) {
  return settings._vmfechaini.year() <= kLastTabetniaYear ? "tabetnia" : "etnias_2018";
}

}  // namespace vok::talvero
