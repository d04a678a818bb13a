/*
 * Turns an error report into fixed Spanish text and asks the user for a choice.
 */
#include "talvero/shell/error_box.h"

#include <fmt/format.h>

namespace vok::talvero {

std::string error_box_text(const ErrorReport& r) {
  // Placeholders fill by position, so the arguments follow the labels, message first and module
  // fifth; an unknown statement leaves its label blank, an unknown line prints 0.
  return fmt::format(
      "Ha ocurrido un error inesperado:\n"
      "Mensaje de error: {}\n"
      "Número de error : {}\n"
      "Línea de error  : {}\n"
      "Número de línea : {}\n"
      "Módulo de error : {}\n"
      "Tabla procesando: {}\n"
      "\n"
      "El programa finalizará, pero no olvide copiar e informar de este error\n"
      "a la DUSKANE - TEKAR",
      r.cmerror, r.nnerror, r.clinea, r.nnlinea, r.cprograma, r.cdbf);
}

ui::Answer ControlErrores(ui::UserInterface& user, const ErrorReport& report) {
  return user.message(error_box_text(report), "", ui::Icon::Stop, ui::Buttons::AbortRetryIgnore);
}

}  // namespace vok::talvero
