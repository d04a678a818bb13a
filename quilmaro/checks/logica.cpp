#include "quilmaro/checks/logica.h"

#include "quilmaro/checks/dni_validacion.h"
#include "quilmaro/checks/working_table.h"

namespace vok::quilmaro {

void Ejecutar_logica(Session& session) {
  static constexpr std::string_view kStatus =
      "Revisando la estructura lógica del VOK....Por favor, dejar que termine el proceso.";
  session.ui.status(kStatus);
  run_general_checks(session, load_logic_catalogs(session), 41, 92);
  // The progress after checks 046, 052, 058, 064, 070, 076, 082, 087, and twice after 092.
  show_progress(session, kStatus, {10, 20, 30, 40, 50, 60, 70, 80, 85, 90}, "");
  write_dni(session);
  write_validacion(session);
}

}  // namespace vok::quilmaro
