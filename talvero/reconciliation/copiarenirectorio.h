#pragma once
// Moves one master table of the reconciliation from Datos\ into QOTA_JUX\dbfmaestra\.

#include <filesystem>

#include "talvero/state/session.h"

namespace vok::talvero {

// When the file `_ruta` exists, copies it into QOTA_JUX\dbfmaestra\ of Datos\ under its own
// name, replacing a file of that name (whatever its case), and only then deletes it at its
// old place: the copy is written beside its target, flushed and renamed over it, so an
// interruption leaves either the old or the new copy in dbfmaestra\ and the source in
// place. When it does not exist, shows "No existe Archivo DBF " and the path (a status text
// that does not wait). Only that file moves, no companion file. `numero` is not read.
// Throws files::FileError when the copy or the deletion fails.
void copiarenirectorio(Session& session, const std::filesystem::path& _ruta, int numero);

}  // namespace vok::talvero
