/*
 * Moves whole buffers between memory and files, looping over short transfers and turning failed
 * reads and writes into TableError. Both public write calls share one piecewise loop, which either
 * computes its own offset or lets the descriptor's position advance. A new file goes through
 * AtomicFile and its commit when durability is Now, and is otherwise written in place. Reserving
 * space and starting writeback are hints, so their results are dropped.
 */
#include "platform/dbf/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/dbf/atomic_file.h"
#include "platform/dbf/table.h"
#include "platform/files/file_error.h"

namespace vok::dbf::detail {
namespace {
// A write of several megabytes at once can make the kernel look for large page-cache
// pages, which at times costs ten times the copy; pieces of this size never do.
constexpr size_t kWritePiece = size_t{1} << 20;

// Writes all bytes in pieces, at `offset` when there is one, else at the file's position.
void write_pieces(int fd, const std::filesystem::path& path, const char* data, size_t size,
                  std::optional<uint64_t> offset) {
  size_t done = 0;
  while (done < size) {
    const size_t piece = std::min(size - done, kWritePiece);
    // After a short write the offset moves on with done; write() needs no sum because the kernel
    // advances the position.
    const ssize_t n = offset ? ::pwrite(fd, data + done, piece, static_cast<off_t>(*offset + done))
                             : ::write(fd, data + done, piece);
    if (n < 0) {
      // A signal interrupted the call before any byte moved, so done still holds and the same
      // piece is tried again.
      if (errno == EINTR) continue;
      throw TableError(path, "no se pudo escribir: " + files::error_text(errno));
    }
    done += static_cast<size_t>(n);
  }
}
}  // namespace

void pwrite_all(int fd, const std::filesystem::path& path, const char* data, size_t size, uint64_t offset) {
  write_pieces(fd, path, data, size, offset);
}

void write_all(int fd, const std::filesystem::path& path, const char* data, size_t size) {
  write_pieces(fd, path, data, size, std::nullopt);
}

void write_new_file(const std::filesystem::path& path, std::string_view bytes, Durability durability) {
  if (durability == Durability::Now) {
    AtomicFile out(path);
    out.write(bytes);
    out.commit();
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw TableError(path, "no se puede crear el archivo: " + files::error_text(errno));
  // The descriptor is a plain int that nothing owns, so a failed write must close it before the
  // error travels on.
  try {
    write_all(fd, path, bytes.data(), bytes.size());
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw TableError(path, "no se pudo cerrar: " + files::error_text(errno));
}

void start_writeback(int fd, size_t size, uint64_t offset) {
  ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

void reserve_space(int fd, size_t size, uint64_t offset) {
  // fallocate() refuses a length of zero, hence the test.
  if (size != 0) (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(size));
}

void pread_all(int fd, const std::filesystem::path& path, char* data, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TableError(path, "no se pudo leer: " + files::error_text(errno));
    }
    // pread() returns 0 at the end of the file; without this throw the loop would never finish.
    if (n == 0) throw TableError(path, "el archivo terminó antes de lo esperado");
    done += static_cast<size_t>(n);
  }
}


}  // namespace vok::dbf::detail
