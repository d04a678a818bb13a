#include "platform/files/file_error.h"

#include <cstring>

namespace vok::files {

FileError::FileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path), reason_(reason) {}

FileError system_error(const std::filesystem::path& path, const std::string& what, int err) {
  return FileError(path, what + " (" + std::strerror(err) + ")");
}

}  // namespace vok::files
