#pragma once
// Stage 2 of the check pipeline, `Ejecutar_Consistencia`: the working record table made from
// vok_inic and Final, and the consistency checks 001-040 set on it.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Shows its status texts, writes the working record table in the month's result folder and
// sets the flags of checks 001-040 and sw on its rows. Throws MissingFile for a table it needs.
void Ejecutar_Consistencia(Session& session);

}  // namespace vok::quilmaro
