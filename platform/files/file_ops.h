#pragma once
// Whole-file operations on host paths. Every path is found without regard to case
// (resolve()), so "VOKA0319.DBF" names an existing "voka0319.dbf". Unexpected failures
// throw FileError naming the path.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vok::files {

// True when a file or folder of that name exists in any spelling of its components.
bool path_exists(const std::filesystem::path& path);

// Copies the regular file `from` to `to`, replacing a file `to` that exists. The copy is
// written beside `to`, flushed and renamed over it, so a failed copy leaves `to` as it
// was (or absent) and no partial file behind. Throws FileError when `from` is missing or
// no regular file, when both name the same file, and on every read or write failure.
void copy_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to);
// The same for a file whose first bytes another writer may switch while it is copied (the
// register's open marker): the copy takes `head` as its first bytes instead of the file's.
void copy_file_atomically(const std::filesystem::path& from, const std::filesystem::path& to, std::string_view head);

// Renames `from` to `to` (also into another folder of the same file system). Throws
// FileError when `from` is missing or when `to` already exists as another file; a change
// of case only ("a.dbf" to "A.DBF") is done.
void rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the entries of `folder` (the current folder when empty), so that a rename or a
// removal in it lasts. False when the flush failed; a folder that can't be opened is
// passed over.
bool sync_folder(const std::filesystem::path& folder);

// Deletes the file at `path`. Returns false when there was none. Throws FileError when it
// is a folder or can't be deleted.
bool remove_file(const std::filesystem::path& path);

// Creates the folder and its missing parents; an existing folder is fine. Throws
// FileError when it can't, or when a file stands in the way.
void make_folder(const std::filesystem::path& path);

// The names of the files and folders in `folder`, in byte order; none when the folder does
// not exist. Throws FileError when it exists but can't be listed or is no folder.
std::vector<std::string> list_folder(const std::filesystem::path& folder);

}  // namespace vok::files
