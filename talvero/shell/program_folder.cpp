/*
 * Claims the program folder for one run and puts it in order after a killed one.
 * open_program_folder takes the lock, has the journal's transaction recovered, then clears
 * leftover files, and hands the lock to its caller. The name tests limit which temporary tables
 * and which subfolders the clean-up reaches.
 */
#include "talvero/shell/program_folder.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/dbf/transaction.h"
#include "platform/files/beside.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

bool is_year_folder_name(std::string_view name) {
  if (name.size() != 4) return false;
  for (const char c : name)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A name NomArchTmp gives: "~", seven upper-case letters or digits, ".tmp".
bool is_temporary_table_name(std::string_view name) {
  if (name.size() != 12 || name[0] != '~' || name.substr(8) != ".tmp") return false;
  for (const char c : name.substr(1, 7))
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'Z')) return false;
  return true;
}

void remove_leftovers(const fs::path& folder) {
  files::remove_leftovers(folder);
  files::remove_leftovers(files::resolve(folder / "Datos"));
  files::remove_leftovers(files::resolve(folder / "Temp"), is_temporary_table_name);
  for (const std::string& name : files::list_folder(folder)) {
    const fs::path year = folder / name;
    // symlink_status doesn't follow links, so a link named "2018" is passed over; with `ec`, an
    // entry whose status can't be read counts as no directory instead of throwing.
    std::error_code ec;
    if (is_year_folder_name(name) && fs::is_directory(fs::symlink_status(year, ec))) files::remove_leftovers(year);
  }
}

}  // namespace

std::string folder_in_use_text(const fs::path& folder) {
  return fmt::format("La carpeta {} está en uso por otra sesión del programa", folder.string());
}

std::optional<files::FolderLock> open_program_folder(const fs::path& folder) {
  std::optional<files::FolderLock> lock = files::FolderLock::take(folder, kFolderLockFileName);
  // Leaves before the clean-up: the temporary files of the run that holds the lock would look just
  // like leftovers.
  if (!lock) return lock;
  dbf::Transaction::recover(folder / std::string(kJournalFileName));
  remove_leftovers(folder);
  return lock;
}

}  // namespace vok::talvero
