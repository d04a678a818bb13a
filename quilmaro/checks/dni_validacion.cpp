#include "quilmaro/checks/dni_validacion.h"

namespace vok::quilmaro {

// stand-in until the identity and page steps land
void write_dni(Session&) {}

// stand-in until the identity and page steps land
void write_validacion(Session&) {}

}  // namespace vok::quilmaro
