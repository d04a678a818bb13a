/*
 * Moves a single file into the master folder by copying it and then deleting the source, or shows
 * a status text when the source is absent.
 */
#include "talvero/reconciliation/copiarenirectorio.h"

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "talvero/reconciliation/qota_jux.h"

namespace vok::talvero {

void copiarenirectorio(Session& session, const std::filesystem::path& _ruta, int /*numero*/) {
  const std::filesystem::path source = files::resolve(_ruta);
  if (!files::path_exists(source)) {
    const std::string shown = session.drives.shown(_ruta);
    session.ui.status("No existe Archivo DBF " + shown);
    return;
  }
  const std::filesystem::path master = files::resolve(qota_jux::path(session.state, qota_jux::kMasterFolder));
  files::copy_file_atomically(source, files::resolve(master / source.filename()));
  // Must stay after the copy: if that throws, the source is still there.
  files::remove_file(source);
  files::sync_folder(source.parent_path());
}

}  // namespace vok::talvero
