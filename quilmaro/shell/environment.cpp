/*
 * Prepares the root for a run: creates and locks it, adds its missing folders, sets the numeric
 * locale and words the message for a root already in use.
 */
#include "quilmaro/shell/environment.h"

#include <fmt/format.h>

#include <clocale>

#include "platform/files/file_ops.h"

namespace vok::quilmaro {

std::string root_in_use_text(std::string_view root) {
  return fmt::format("La carpeta {} está en uso por otra sesión del programa", root);
}

std::optional<files::FolderLock> take_root(const std::filesystem::path& root) {
  // The folder has to exist before a lock can be taken on it.
  files::make_folder(root);
  return files::FolderLock::take(root, kRootLockFileName);
}

void lay_out_root(const std::filesystem::path& root) {
  for (const std::string_view name : kRootFolders) files::make_folder(root / name);
}

void apply_environment() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace vok::quilmaro
