#pragma once
// The procedures every module of quilmaro calls: the host form of a folder value and of a
// file written into one, the message for a file the program needs and can't find, the one
// for table names read from a table that are no plain file names, `EliminarTemp`, `Exportar_Excel`
// and `Decod`. The marker switches FAbrir and FCerrar and AbrirPrograma are the
// register's (register/).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/table_pages.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The host path of the Windows-form `path` (a folder value, or one with a file name),
// spelled as on disk where it exists. Throws files::FileError for an unmapped drive.
std::filesystem::path host(const Session& session, std::string_view path);
// A Windows path as a message names it: the path, then in parentheses the host path it
// stands for on this desktop, so that the user finds the file; the path alone when no drive
// holds it.
std::string shown(const Session& session, std::string_view path);

// The host path of `folder` + `name` (Windows form; the backslash between them added when
// the folder lacks it), checked to lie inside `folder` once ".." is applied: the file a
// step writes into `folder`. Throws files::FileError when it lies elsewhere.
std::filesystem::path host_in(const Session& session, std::string_view folder, std::string_view name);

// A row of a table whose text names a table and is no plain file name
// (files::is_plain_file_name): the row's number, 1 for the first record, and its text (UTF-8).
struct RefusedName {
  uint32_t row = 0;
  std::string text;
};

// One box, exclamation icon, title "Verificación de archivos", one line a refused row of
// `table_file`: "La fila <row> de <table_file> no se usa: "<text>" no es un nombre de archivo
// (sin unidad, sin \ ni / y sin ..).". Nothing when `refused` is empty.
void tell_refused_names(Session& session, std::string_view table_file, const std::vector<RefusedName>& refused);

// "No existe el archivo <name> - Proceda a verificar. Gracias", exclamation icon, title
// "Verificación de archivos".
void tell_missing_file(Session& session, std::string_view name);

// Thrown by a step that needs a file the register or the installation should have given;
// the command ends with tell_missing_file() in place of the error box.
struct MissingFile {
  std::string name;
};

// `refusal` (why a table can't be read as the program reads it, naming the file and the
// field), exclamation icon, title "Verificación de archivos".
void tell_refused_table(Session& session, std::string_view refusal);

// Thrown by a step that found a table it needs cut short or laid out otherwise than it reads
// it, before it wrote anything; the command ends with tell_refused_table() in place of the
// error box.
struct RefusedTable {
  std::string refusal;
};

// Thrown by a command one of whose steps failed and was already told to the user (the
// error box answered Ignore, or a file named missing): the command ends there, not done.
struct CommandAbandoned {};

// True when `folder` is one that the program empties: the register folder's VOK_TEMP,
// the root's Temp, or a folder directly inside the root's Tablas Calidad (its scratch
// folder temp and the months' result folders), Tablas Calidad\Indicadores or Informes (the
// months' indicator and report folders). Symbolic links are followed first.
bool is_own_scratch_folder(const Session& session, std::string_view folder);

// Deletes the ordinary files of `folder` (Windows form, ending with a backslash) whose
// names match `name_pattern` + "." + `extension_pattern` ('*' and '?' wildcards, without
// regard to case; "*" and "*" match every file). Sub-folders and hidden files stay; a
// missing folder holds nothing. A folder that is not the program's own (is_own_scratch_folder)
// is refused with a message, and nothing is deleted. Returns false when refused.
bool EliminarTemp(Session& session, std::string_view folder, std::string_view name_pattern,
                  std::string_view extension_pattern);

// Writes the table `source_folder` + `name` + ".dbf" as the workbook `target_folder` +
// "tabla_" + `name` + ".xlsx" (folders in Windows form, ending with a backslash), sheet by
// sheet from the table: `rows_per_sheet` records a sheet, deleted ones counted though
// none is shown; sheets "Hoja_1", "Hoja_2", … and at least three; every sheet that takes
// records has the field names in its first row (workbook::write_table_pages). An earlier
// workbook of that name is replaced only by a complete one. Throws when the table can't
// be read or the workbook can't be written.
void Exportar_Excel(Session& session, std::string_view source_folder, std::string_view name,
                    std::string_view target_folder, uint32_t rows_per_sheet = workbook::kRowsPerPage);

// Copies a stored report template into the folder two levels above `indicator_folder`
// (never above its drive): for level 99 `store_folder` + "skd00ni99yes.mdm" as
// "Reporte_TEKAR.xltx", for levels 1 to 4 "skd00ni44yes.mdm" as
// "Evaluacion_calidad_VOK.xltx"; any other level copies nothing. The copy replaces an
// earlier file of that name only once it is complete. Throws MissingFile, leaving that
// earlier file in place, when the store file is missing.
void Decod(Session& session, std::string_view indicator_folder, int level, std::string_view store_folder);

}  // namespace vok::quilmaro
