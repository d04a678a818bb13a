/*
 * Bytes go through a 1 MiB buffer into a temporary file beside the destination, which takes the
 * destination's name only in rename_into_place(). Both commits drain, close and rename in that
 * order, and nothing can be written afterwards, since the descriptor is gone. The destructor
 * deletes the temporary file unless the rename succeeded.
 */
#include "platform/dbf/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dbf/file_io.h"
#include "platform/dbf/table.h"
#include "platform/files/beside.h"
#include "platform/files/file_error.h"

namespace vok::dbf {
namespace fs = std::filesystem;
namespace {

constexpr size_t kBufferSize = 1 << 20;

std::string errno_text() { return files::error_text(errno); }

void copy_whole_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) throw TableError(to, "no se puede guardar una copia de respaldo: " + files::error_text(ec));
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& dest) : dest_(dest) {
  temp_ = files::beside_path(dest_);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) throw TableError(dest_, "no se puede crear un archivo a su lado: " + errno_text());
  buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void AtomicFile::drain() {
  put(buffer_);
  buffer_.clear();
}

void AtomicFile::put(std::string_view bytes) {
  detail::write_all(fd_, dest_, bytes.data(), bytes.size());
}

void AtomicFile::write(std::string_view bytes) {
  // Draining first keeps the bytes in order: with 600 KiB held, 500 KiB more would pass 1024, so
  // the 600 go out before the 500 are buffered.
  if (buffer_.size() + bytes.size() > kBufferSize) drain();
  if (bytes.size() >= kBufferSize)
    put(bytes);
  else
    buffer_.append(bytes.data(), bytes.size());
  written_ += bytes.size();
}

void AtomicFile::write_at(uint64_t offset, std::string_view bytes) {
  // Bytes still buffered for this offset would otherwise reach the file later and overwrite these.
  // written_ stays as it is, so size() counts only write().
  drain();
  detail::pwrite_all(fd_, dest_, bytes.data(), bytes.size(), offset);
}

void AtomicFile::close_file() {
  const int fd = fd_;
  // Cleared before closing, so that the destructor doesn't close the same number again when this
  // throws.
  fd_ = -1;
  if (::close(fd) != 0) throw TableError(dest_, "no se pudo cerrar: " + errno_text());
}

void AtomicFile::rename_into_place() {
  if (::rename(temp_.c_str(), dest_.c_str()) != 0) throw TableError(dest_, "no se puede reemplazar el archivo: " + errno_text());
  committed_ = true;
}

void AtomicFile::commit(const std::optional<fs::path>& backup) {
  drain();
  // Synced before the rename, or a crash could leave the destination's name on incomplete data.
  if (::fsync(fd_) != 0) throw TableError(dest_, "no se pudo terminar de grabar en el disco: " + errno_text());
  close_file();
  std::error_code ec;
  if (backup && fs::exists(dest_, ec)) {
    // link() fails on an existing name, so the older backup goes first.
    fs::remove(*backup, ec);
    // A hard link keeps the old file under the backup name without copying it; the
    // rename below then replaces the name atomically.
    if (::link(dest_.c_str(), backup->c_str()) != 0) copy_whole_file(dest_, *backup);
  }
  rename_into_place();
  // Makes the rename durable; the file is in place already, so a failed flush is no error.
  detail::sync_folder(dest_.parent_path());
}

void AtomicFile::commit_unsynced() {
  drain();
  close_file();
  rename_into_place();
}

}  // namespace vok::dbf
