#pragma once
// Makes one folder of the reconciliation's work folder when it is missing.

#include <filesystem>

#include "talvero/state/session.h"

namespace vok::talvero {

// When `_ruta` does not exist, makes it and shows "No existe ruta "; when it does, shows
// "Existe diretorio " (status texts that do not wait). `numero` is not read.
// REQUIRES: the folder's parent exists. Throws files::FileError when it can't be made.
void verifdirectorio(Session& session, const std::filesystem::path& _ruta, int numero);

}  // namespace vok::talvero
