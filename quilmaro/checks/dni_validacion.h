#pragma once

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

void write_dni(Session& session);
void write_validacion(Session& session);

}  // namespace vok::quilmaro
