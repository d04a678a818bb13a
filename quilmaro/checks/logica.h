#pragma once
// Stage 3 of the check pipeline, `Ejecutar_logica`: the logic checks 041-092 on the working
// record table, then the identity-number and page-total tables.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Shows its status texts, sets the flags of checks 041-092 and sw on the working record
// table, then writes DNI and Validacion. Throws MissingFile for a table it needs.
void Ejecutar_logica(Session& session);

}  // namespace vok::quilmaro
