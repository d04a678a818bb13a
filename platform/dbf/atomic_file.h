#pragma once
// A file written beside its destination and renamed over it only when complete, so that
// an error or a crash halfway leaves the old file as it was.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vok::dbf {

class AtomicFile {
 public:
  // Creates the file beside `dest` (files::beside_path()). Throws TableError when it can't.
  explicit AtomicFile(const std::filesystem::path& dest);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Without commit(), the temporary file is removed and `dest` is untouched.
  ~AtomicFile();

  // Buffered writes; throw TableError on failure.
  void write(std::string_view bytes);
  void write_at(uint64_t offset, std::string_view bytes);  // after flushing the buffer
  uint64_t size() const { return written_; }

  // Flushes, syncs and renames over `dest`. With `backup`, the old `dest` (when there is
  // one) is first kept under that name, replacing an older backup.
  void commit(const std::optional<std::filesystem::path>& backup = std::nullopt);
  // Renames over `dest` without syncing the file or its folder: a crash soon after may
  // leave `dest` as it was, or empty. Only for files that can be made again.
  void commit_unsynced();

 private:
  void drain();
  void put(std::string_view bytes);
  void close_file();
  void rename_into_place();

  std::filesystem::path dest_;
  std::filesystem::path temp_;
  int fd_ = -1;
  uint64_t written_ = 0;
  std::string buffer_;
  bool committed_ = false;
};

}  // namespace vok::dbf
