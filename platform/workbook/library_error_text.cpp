/*
 * Turns error codes of the workbook writer and the zip library into Spanish texts for the user. A
 * system error number is preferred where there is one, since it tells the cause more closely; the
 * library's code is the fallback. Codes that mean the same to the user share a text, and codes
 * without a text of their own are shown by number. The overload for a zip error object hands over
 * to the one for a plain code.
 */
#include "platform/workbook/library_error_text.h"

#include <cerrno>

#include "platform/files/file_error.h"

namespace vok::workbook {

std::string xlsx_error_text(lxw_error err, int system_errno) {
  if (system_errno != 0) return files::error_text(system_errno);
  switch (err) {
    // Running out of memory reads the same whether the library or the system reports it.
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return files::error_text(ENOMEM);
    case LXW_ERROR_CREATING_XLSX_FILE: return "no se puede crear el archivo del libro";
    case LXW_ERROR_CREATING_TMPFILE: return "no se puede crear un archivo temporal del libro";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE: return "no se puede escribir el archivo del libro";
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR: return "no se puede comprimir el libro";
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return "la celda está fuera de la hoja";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return "el texto es más largo de lo que cabe en una celda";
    case LXW_ERROR_SHEETNAME_ALREADY_USED: return "ya hay una hoja con ese nombre";
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE: return "el nombre de la hoja no es válido";
    default: return "error " + std::to_string(static_cast<int>(err)) + " al escribir el libro";
  }
}

std::string zip_error_text(zip_error_t* error) {
  // The system code is an errno just for ZIP_ET_SYS; for a zlib error the same field holds zlib's
  // own number, so the type is checked first.
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
    return files::error_text(zip_error_code_system(error));
  return zip_error_text(zip_error_code_zip(error));
}

std::string zip_error_text(int zip_code) {
  switch (zip_code) {
    case ZIP_ER_NOENT: return files::error_text(ENOENT);
    case ZIP_ER_MEMORY: return files::error_text(ENOMEM);
    case ZIP_ER_OPEN: return "no se puede abrir el archivo";
    case ZIP_ER_READ: return "no se puede leer el archivo";
    case ZIP_ER_WRITE: return "no se puede escribir el archivo";
    case ZIP_ER_NOZIP: return "no es un archivo zip";
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF: return "el archivo zip está incompleto o dañado";
    case ZIP_ER_CRC: return "la suma de verificación no coincide";
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB: return "los datos comprimidos están dañados";
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP: return "usa una compresión o un cifrado que el programa no lee";
    // ZIP_ER_OK would land here too, as "error 0", so this is for use after a failure.
    default: return "error " + std::to_string(zip_code) + " del archivo zip";
  }
}

}  // namespace vok::workbook
