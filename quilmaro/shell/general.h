#pragma once
// The procedures every module of quilmaro calls: the host form of a folder value, the
// message for a file the program needs and can't find, and `EliminarTemp`. The marker
// switches FAbrir and FCerrar and AbrirPrograma are the register's (register/).

#include <filesystem>
#include <string>
#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The host path of the Windows-form `path` (a folder value, or one with a file name),
// spelled as on disk where it exists. Throws files::FileError for an unmapped drive.
std::filesystem::path host(const Session& session, std::string_view path);

// "No existe el archivo <name> - Proceda a verificar. Gracias", exclamation icon, title
// "Verificación de archivos".
void tell_missing_file(Session& session, std::string_view name);

// Thrown by a step that needs a file the register or the installation should have given;
// the command ends with tell_missing_file() in place of the error box.
struct MissingFile {
  std::string name;
};

// Thrown by a command one of whose steps failed and was already told to the user (the
// error box answered Ignore, or a file named missing): the command ends there, not done.
struct CommandAbandoned {};

// True when `folder` is one that the program empties: the register folder's VOK_TEMP,
// the root's Temp, or a folder directly inside the root's Tablas Calidad (its scratch
// folder temp and the months' result folders). Symbolic links are followed first.
bool is_own_scratch_folder(const Session& session, std::string_view folder);

// Deletes the ordinary files of `folder` (Windows form, ending with a backslash) whose
// names match `name_pattern` + "." + `extension_pattern` ('*' and '?' wildcards, without
// regard to case; "*" and "*" match every file). Sub-folders and hidden files stay; a
// missing folder holds nothing. A folder that is not the program's own (is_own_scratch_folder)
// is refused with a message, and nothing is deleted. Returns false when refused.
bool EliminarTemp(Session& session, std::string_view folder, std::string_view name_pattern,
                  std::string_view extension_pattern);

}  // namespace vok::quilmaro
