#pragma once
// Names of the files written beside a destination before they are renamed over it, and the
// removal of those that a killed program left behind.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::files {

// "<dest>.~<pid>_<n>" in the folder of `dest`: no other process, and no other call of this
// process, gets the same name.
std::filesystem::path beside_path(const std::filesystem::path& dest);

// True for a name that beside_path() makes, and for the names earlier versions of the
// programs gave such files ("<name>.~new", "<name>.~copy<pid>-<n>").
bool is_beside_name(std::string_view file_name);

// Removes the regular files directly in `folder` whose names is_beside_name() accepts, or
// `also` accepts when given; sub-folders and every other file are left alone. Returns the
// names removed. A missing folder holds nothing. Throws FileError when a file can't be
// removed or the folder can't be listed.
// REQUIRES: no process that may still write such a file works in `folder` (the caller
// holds the folder's lock).
std::vector<std::string> remove_leftovers(const std::filesystem::path& folder,
                                          const std::function<bool(std::string_view)>& also = {});

}  // namespace vok::files
