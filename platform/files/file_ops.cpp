/*
 * Copies, renames, deletes and lists files, passing each path through resolve() first, except in
 * sync_folder(), which opens the folder as given. A copy goes to a temporary file beside its
 * target, is flushed, and is then renamed into place, so the target changes in one step. System
 * failures become FileError, built from errno after direct system calls and from an error_code
 * after std::filesystem calls.
 */
#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/files/beside.h"
#include "platform/files/descriptor.h"
#include "platform/files/file_error.h"
#include "platform/files/resolve.h"

namespace vok::files {
namespace {

namespace fs = std::filesystem;

FileError filesystem_error(const fs::path& path, const std::string& what, const std::error_code& ec) {
  return FileError(path, what + " (" + error_text(ec) + ")");
}

// write() may take just part of the data, so this loops over the rest. On false, errno holds the
// cause, which the caller puts in its message.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, and the caller would report a stale one.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies every byte of `in` into the new file `temp`, `head` over its first bytes, and
// flushes it. Throws FileError; `temp` may remain.
void copy_contents(int in, const fs::path& from, const fs::path& temp, mode_t mode, std::string_view head) {
  // O_EXCL refuses a name that already exists instead of writing into that file. The process's
  // umask may still clear bits of `mode`.
  Descriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!out.valid()) throw system_error(temp, "no se puede crear la copia", errno);
  static constexpr size_t kChunk = 1 << 20;
  std::string buffer(kChunk, '\0');
  off_t written = 0;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw system_error(from, "no se puede leer el archivo que se copia", errno);
    if (n == 0) break;
    if (written < static_cast<off_t>(head.size())) {
      // A read may end inside the head. With a 10-byte head and a first read of 4, bytes 0-3 are
      // replaced now and 4-9 from the next read on. No more than n bytes are replaced, so a head
      // longer than the file does not lengthen the copy.
      const size_t from_head = std::min(head.size() - static_cast<size_t>(written), static_cast<size_t>(n));
      std::copy_n(head.data() + written, from_head, buffer.data());
    }
    if (!write_all(out.get(), buffer.data(), static_cast<size_t>(n))) {
      throw system_error(temp, "no se puede escribir la copia", errno);
    }
    // The disk starts on each chunk while the next is read, so the flush below has little
    // left to wait for; the flush alone makes the copy durable.
    ::sync_file_range(out.get(), written, n, SYNC_FILE_RANGE_WRITE);
    written += n;
  }
  // Must succeed before the caller renames: otherwise a crash could leave the target's name on
  // contents that were not yet on the disk.
  if (::fsync(out.get()) != 0) throw system_error(temp, "no se puede terminar de grabar la copia en el disco", errno);
  // Closed by hand because the destructor would discard an error from close().
  if (!out.close()) throw system_error(temp, "no se puede cerrar la copia", errno);
}

// Compares the files themselves, so two hard links to one file match. An error, such as a missing
// target, counts as not the same.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

bool path_exists(const fs::path& path) {
  std::error_code ec;
  // The link itself is examined, so a symbolic link whose target is missing still counts as
  // existing.
  return fs::exists(fs::symlink_status(resolve(path), ec));
}

void copy_file_atomically(const fs::path& from, const fs::path& to) { copy_file_atomically(from, to, {}); }

void copy_file_atomically(const fs::path& from, const fs::path& to, std::string_view head) {
  const fs::path source = resolve(from);
  const fs::path dest = resolve(to);
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) throw system_error(source, "no se puede abrir el archivo para copiarlo", errno);
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer concerns the very file that is read
  // below.
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw FileError(source, "no es un archivo que se pueda copiar");
  if (same_file(source, dest)) throw FileError(dest, "no se puede copiar sobre sí mismo");
  const fs::path temp = beside_path(dest);
  try {
    // Carries over the permission bits alone; set-user-ID, set-group-ID and sticky bits are left
    // out.
    copy_contents(in.get(), source, temp, st.st_mode & 0777, head);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (::rename(temp.c_str(), dest.c_str()) != 0) {
    // Saved first, as unlink() may overwrite errno.
    int err = errno;
    ::unlink(temp.c_str());
    throw system_error(dest, "no se puede poner la copia en su lugar", err);
  }
}

void rename_file(const fs::path& from, const fs::path& to) {
  const fs::path source = resolve(from);
  fs::path dest = resolve(to);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(source, ec))) throw FileError(source, "no se puede renombrar: no existe");
  // When the names differ in case alone, resolve() leads `to` back to the existing file, so the
  // new spelling has to be taken from `to` as given.
  if (same_file(source, dest)) {
    dest = dest.parent_path() / to.filename();  // a change of case only
  } else if (fs::exists(fs::symlink_status(dest, ec))) {
    // This check is what protects an existing file: rename() on POSIX would replace it without an
    // error.
    throw FileError(dest, "ya existe; " + source.filename().string() + " no se renombró con ese nombre");
  }
  fs::rename(source, dest, ec);
  if (ec) throw filesystem_error(source, "no se puede renombrar como " + dest.string(), ec);
}

// A rename changes the folder, not the file, so flushing the file does not make its new name last.
// The operations here don't call this themselves; a caller that needs it does so afterwards.
bool sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool remove_file(const fs::path& path) {
  const fs::path file = resolve(path);
  std::error_code ec;
  // Doesn't follow links: a link to a folder is not refused as a folder, and removing it leaves
  // its target alone.
  fs::file_status status = fs::symlink_status(file, ec);
  if (!fs::exists(status)) return false;
  // Needed because fs::remove() would delete an empty folder.
  if (fs::is_directory(status)) throw FileError(file, "es una carpeta, no un archivo");
  // False without an error means that the file vanished after the check; that still counts as
  // deleted.
  if (!fs::remove(file, ec) && ec) throw filesystem_error(file, "no se puede borrar", ec);
  return true;
}

void make_folder(const fs::path& path) {
  const fs::path folder = resolve(path);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw filesystem_error(folder, "no se puede crear la carpeta", ec);
  if (!fs::is_directory(folder, ec)) throw FileError(folder, "hay un archivo donde debería estar la carpeta");
}

std::vector<std::string> list_folder(const fs::path& folder) {
  const fs::path dir = resolve(folder);
  std::error_code ec;
  // Follows links, so a link to a folder is listed like the folder.
  fs::file_status status = fs::status(dir, ec);
  if (!fs::exists(status)) return {};
  if (!fs::is_directory(status)) throw FileError(dir, "no es una carpeta");
  std::vector<std::string> names;
  fs::directory_iterator it(dir, ec);
  // increment(ec) reports a failure in ec, where ++ would throw an exception other than FileError.
  // The loop stops on an error, and the check after it discards the partial list.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
  if (ec) throw filesystem_error(dir, "no se puede leer el contenido de la carpeta", ec);
  // Directory order is unspecified. Byte order puts "B" before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vok::files
