/*
 * Words an error report as one fixed Spanish text and puts it to the user as a message box.
 */
#include "platform/ui/error_box.h"

#include <fmt/format.h>

namespace vok::ui {

std::string error_box_text(const ErrorReport& r, std::string_view report_to) {
  // The placeholders are filled by position, so the arguments must follow the labels, message
  // first.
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
      "{}",
      r.cmerror, r.nnerror, r.clinea, r.nnlinea, r.cprograma, r.cdbf, report_to);
}

// The empty title makes QtUserInterface use the program's caption.
Answer ControlErrores(UserInterface& user, const ErrorReport& report, std::string_view report_to) {
  return user.message(error_box_text(report, report_to), "", Icon::Stop, Buttons::AbortRetryIgnore);
}

}  // namespace vok::ui
