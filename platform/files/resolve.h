#pragma once
// Case-insensitive file lookup: the register comes from Windows, where "VOKA0319.DBF",
// "voka0319.dbf" and "Voka0319.Dbf" are one file.

#include <filesystem>

namespace vok::files {

// `path` with every component that exists spelled as it is on disk, found component by
// component without regard to case (ASCII letters and the accented Latin letters).
// A component found under its given spelling keeps it; among several spellings that
// differ only in case, the first in byte order wins. From the first component that
// exists in no spelling on, the rest is kept as given, so the result also names a file
// or folder still to be created. A folder that can't be listed counts as holding nothing.
// Never throws FileError.
std::filesystem::path resolve(const std::filesystem::path& path);

}  // namespace vok::files
