#pragma once
// The family-planning check of stage 4: the codes of `pf_codigos` in the working record
// table against the sexual and reproductive health rule tables, one row of Errores_PF per
// broken rule.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

void family_planning_check(Session& session);

}  // namespace vok::quilmaro
