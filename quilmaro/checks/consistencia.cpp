#include "quilmaro/checks/consistencia.h"

#include "quilmaro/checks/working_table.h"

namespace vok::quilmaro {

void Ejecutar_Consistencia(Session& session) {
  static constexpr std::string_view kStatus =
      "Revisando la consistencia del VOK....Por favor, dejar que termine el proceso.";
  session.ui.status(kStatus);
  const CheckCatalogs catalogs = load_consistency_catalogs(session);
  // The logic checks 041-092 read the same row and catalogs: one pass sets every flag,
  // and the logic stage only reports its progress.
  build_working_table(session, catalogs, 1, 92);
  // The progress after checks 005, 007, 010, 014, 020, 026, 032, 035, 036 and 040.
  show_progress(session, kStatus, {20, 30, 40, 50, 60, 70, 70, 85, 95, 100}, " ");
}

}  // namespace vok::quilmaro
