#pragma once
// The program folder as one run of talvero holds it: the lock that keeps a second program
// out, the journal of the transaction that changes several of its tables at once, and the
// clean-up of what a killed run left there.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/folder_lock.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero {

inline constexpr std::string_view kFolderLockFileName = "talvero.lck";

// "La carpeta <folder> está en uso por otra sesión del programa": told when the lock is held.
std::string folder_in_use_text(const std::filesystem::path& folder);

// Takes the program folder `folder` for this run: its lock first (empty when another run
// holds it, and then nothing is touched); then a transaction that a killed run left is
// finished (undone or completed, dbf::Transaction::recover), and the files of the
// program's own temporary naming that such a run left are removed: the files written
// beside a destination in the program folder, Datos\, Temp\ and the year folders, and the
// temporary tables "~XXXXXXX.tmp" of Temp\. Nothing else is removed.
// Throws files::FileError or dbf::TableError when the folder can't be locked or put right.
std::optional<files::FolderLock> open_program_folder(const std::filesystem::path& folder);

}  // namespace vok::talvero
