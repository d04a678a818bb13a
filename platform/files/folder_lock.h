#pragma once
// One program at a time in a folder: an exclusive lock on a lock file of the folder, held
// for as long as the FolderLock lives and released by the system when the process ends,
// however it ends.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vok::files {

class FolderLock {
 public:
  // Takes the lock through `folder`/`file_name` (created when missing, never removed).
  // Empty when another holder has it; the folder is then not touched. A holder that has
  // just ended is waited for, about a second at most (take_lock()). Throws FileError when
  // the lock file can't be created, opened or locked.
  static std::optional<FolderLock> take(const std::filesystem::path& folder, std::string_view file_name);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vok::files
