#include "platform/files/file_error.h"

#include <cerrno>
#include <cstring>

namespace vok::files {

FileError::FileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path), reason_(reason) {}

std::string error_text(int err) {
  if (err == ENOSPC || err == EDQUOT) return std::string("el disco está lleno (") + std::strerror(err) + ")";
  return std::strerror(err);
}

FileError system_error(const std::filesystem::path& path, const std::string& what, int err) {
  return FileError(path, what + " (" + error_text(err) + ")");
}

}  // namespace vok::files
