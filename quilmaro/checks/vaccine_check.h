#pragma once
// The vaccine check of stage 4: every vaccination code of the working record table against
// the vaccine rule table `validacion`, one row of QOTA_Errores per broken rule.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

void vaccine_check(Session& session);

}  // namespace vok::quilmaro
