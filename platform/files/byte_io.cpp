/*
 * Reads or patches one byte by its offset, without moving a file position. Both functions resolve
 * the name, open the file and check its type and size before touching the byte.
 */
#include "platform/files/byte_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/descriptor.h"
#include "platform/files/file_error.h"
#include "platform/files/resolve.h"

namespace vok::files {
namespace {

// Strictly greater: a file of 1 byte reaches offset 0 but not 1. For writing, this keeps pwrite()
// from extending the file.
bool regular_file_reaching(int fd, uint64_t offset) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > offset;
}

}  // namespace

std::optional<uint8_t> read_byte(const std::filesystem::path& path, uint64_t offset) {
  const std::filesystem::path file = resolve(path);
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 || !regular_file_reaching(fd.get(), offset)) return std::nullopt;
  uint8_t value = 0;
  ssize_t n;
  do {
    n = ::pread(fd.get(), &value, 1, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw system_error(file, "no se puede leer un byte", errno);
  // The file may have shrunk since its size was checked.
  if (n == 0) return std::nullopt;
  return value;
}

bool write_byte(const std::filesystem::path& path, uint64_t offset, uint8_t value) {
  const std::filesystem::path file = resolve(path);
  // No O_CREAT: a missing file stays missing.
  Descriptor fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0 || !regular_file_reaching(fd.get(), offset)) return false;
  ssize_t n;
  do {
    n = ::pwrite(fd.get(), &value, 1, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  // A write of zero bytes sets no errno, so EIO stands in.
  if (n != 1) throw system_error(file, "no se puede escribir un byte", n < 0 ? errno : EIO);
  return true;
}

}  // namespace vok::files
