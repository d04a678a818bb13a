/*
 * Builds the errors of the file layer and their Spanish wording. An errno value is looked up in a
 * fixed table, with its number as the fallback, and system_error() puts that text in parentheses
 * after the caller's description of the failed step. Error codes from the standard library use the
 * same table when their category allows it.
 */
#include "platform/files/file_error.h"

#include <cerrno>
#include <string_view>

namespace vok::files {

// The path and the reason are also kept apart, so a handler can use either without taking what()
// to pieces.
FileError::FileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path), reason_(reason) {}

namespace {

// The system's own texts are English; these are the ones a desktop meets, said as the
// program says them.
std::string_view known_error_text(int err) {
  // The views refer to string literals and stay valid after the return. An empty view tells
  // error_text() that the value has no wording here.
  switch (err) {
    case ENOENT: return "no existe el archivo o la carpeta";
    case EACCES: return "no tiene permiso para usar el archivo o la carpeta";
    case EPERM: return "el sistema no permite la operación";
    case ENOSPC: return "el disco está lleno";
    case EDQUOT: return "el disco está lleno (se agotó la cuota de disco del usuario)";
    case EROFS: return "el disco es de solo lectura";
    case EEXIST: return "ya existe un archivo con ese nombre";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EBUSY: return "el archivo o el disco está ocupado";
    case ETXTBSY: return "el archivo está en uso";
    case ENAMETOOLONG: return "el nombre del archivo es demasiado largo";
    case ELOOP: return "la ruta tiene demasiados enlaces simbólicos";
    case EMFILE: return "el programa tiene demasiados archivos abiertos";
    case ENFILE: return "el sistema tiene demasiados archivos abiertos";
    case EIO: return "error de lectura o escritura en el disco";
    case EXDEV: return "no se puede mover entre discos distintos";
    case ENOTEMPTY: return "la carpeta no está vacía";
    case EFBIG: return "el archivo es demasiado grande";
    case ENOMEM: return "no hay memoria suficiente";
    case EINVAL: return "el sistema rechazó la operación por un argumento no válido";
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so it reads this text too; a case of its
    // own would not compile.
    case EAGAIN: return "el recurso no está disponible por el momento";
    case EINTR: return "la operación fue interrumpida";
    case EBADF: return "el archivo no está abierto";
    case ENXIO:
    case ENODEV: return "el dispositivo no existe";
    case ESTALE: return "el archivo de red ya no está disponible";
    case ETIMEDOUT: return "se agotó el tiempo de espera";
    case ENOLCK: return "el sistema no tiene más bloqueos de archivo";
    case EOPNOTSUPP: return "el disco no admite la operación";
    default: return {};
  }
}

}  // namespace

// The number is kept for values without wording, so 7 reads "error del sistema 7" and can still be
// looked up.
std::string error_text(int err) {
  const std::string_view known = known_error_text(err);
  if (!known.empty()) return std::string(known);
  return "error del sistema " + std::to_string(err);
}

std::string error_text(const std::error_code& ec) {
  // On POSIX both categories carry errno values. In another category the same number means
  // something else: a 2 there must not be reported as ENOENT.
  if (ec.category() == std::generic_category() || ec.category() == std::system_category()) return error_text(ec.value());
  return "error del sistema " + std::to_string(ec.value());
}

// `err` is passed in because later calls may change errno; callers that clean up first must save
// it. With ENOSPC and "no se puede crear la copia", the reason reads "no se puede crear la copia
// (el disco está lleno)".
FileError system_error(const std::filesystem::path& path, const std::string& what, int err) {
  return FileError(path, what + " (" + error_text(err) + ")");
}

}  // namespace vok::files
