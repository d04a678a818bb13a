#pragma once
// The eye-health check, the last step of stage 4: the codes of `SO_codigos` in the working
// record table against the eye-health rule tables, one row of Errores_Ocular per broken
// rule; then the stage's clean-up of the month's result folder.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

void eye_health_check(Session& session);

}  // namespace vok::quilmaro
