#pragma once
// The delivery report per establishment: one sheet row per unit of the level below the
// scope with its deliveries by staff group, live births and stillbirths in four blocks by
// establishment type, written into the template "fto_204_Reporte_Materno_Parto_2015",
// sheet "Hoja1", from row 17.

#include <optional>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace delivery {

// The presentation level of the rows at scope level `vmnivel`: 2 DISAs, 5 establishments,
// 6 departments, 7 provinces, 8 districts; none at the residence levels.
std::optional<int> presentation_level(int vmnivel, std::string_view cnivelactual);

}  // namespace delivery

// The rule table's text, for its tests.
std::string_view r_parto_fto_rules();

void r_parto_fto(Session& session);

}  // namespace vok::talvero
