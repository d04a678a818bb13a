#include "quilmaro/checks/logica.h"

#include <filesystem>

#include "quilmaro/checks/dni_validacion.h"
#include "quilmaro/checks/working_table.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {

void Ejecutar_logica(Session& session) {
  static constexpr std::string_view kStatus =
      "Revisando la estructura lógica del VOK....Por favor, dejar que termine el proceso.";
  session.ui.status(kStatus);
  // Its checks 041-092 were set with the consistency checks, in the pass that wrote the table.
  if (!std::filesystem::exists(working_table_path(session))) throw MissingFile{session.state.nombrevoka + ".dbf"};
  // The progress after checks 046, 052, 058, 064, 070, 076, 082, 087, and twice after 092.
  show_progress(session, kStatus, {10, 20, 30, 40, 50, 60, 70, 80, 85, 90}, "");
  write_dni_and_validacion(session);
}

}  // namespace vok::quilmaro
