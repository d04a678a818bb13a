/*
 * Opens a lock file and hands its descriptor to a FolderLock, which keeps the lock until it is
 * destroyed or assigned over.
 */
#include "platform/files/folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/advisory_lock.h"
#include "platform/files/file_error.h"

namespace vok::files {

std::optional<FolderLock> FolderLock::take(const std::filesystem::path& folder, std::string_view file_name) {
  const std::filesystem::path path = folder / std::string(file_name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw system_error(path, "no se puede abrir el archivo de bloqueo de la carpeta", errno);
  // No FolderLock owns fd yet, so both a refusal and an exception must close it here.
  try {
    if (take_lock(fd, LockMode::Exclusive, path)) return FolderLock(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return std::nullopt;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  // Without this test, self-assignment would close the held descriptor and lose the lock.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace vok::files
