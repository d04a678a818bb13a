/*
 * Resolves the path once and uses that form for both the test and the creation, so a repeated call
 * only changes the status text.
 */
#include "talvero/reconciliation/verifdirectorio.h"

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::talvero {

void verifdirectorio(Session& session, const std::filesystem::path& _ruta, int /*numero*/) {
  const std::filesystem::path folder = files::resolve(_ruta);
  if (files::path_exists(folder)) {
    session.ui.status("Existe diretorio ");
    return;
  }
  files::make_folder(folder);
  session.ui.status("No existe ruta ");
}

}  // namespace vok::talvero
