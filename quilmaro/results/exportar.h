#pragma once
// The exports of the results window's edition panel: "Exportar Tabla" (Exp_excel), "Exportar
// Todos" (Exp_todos), "Exportar" of the filtered view (btnExpGeneral) and the handler of the
// never-shown "Exportar" (btnExportar), over explicit sources; no Qt here.
//
// Every export file is a plain dBASE III table (first byte 3), written beside its name and
// renamed into place once complete, so an error halfway leaves an earlier file of that name
// as it was. Exports only read their sources.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quilmaro/results/browser.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kExportacionTitulo = "Exportación a Excel";
inline constexpr std::string_view kGuardarArchivo = "Guardar Archivo:";

// The platform's save dialog: its prompt, the file type ("DBF") and the proposed file (Windows
// form; empty for none). Gives the chosen file (Windows form, or a host path beginning with
// "/"), or nullopt when the user cancels. It asks before the user chooses an existing file.
using SaveDialog =
    std::function<std::optional<std::string>(std::string_view prompt, std::string_view type, std::string_view proposed)>;

// True for the tables exported with all their columns: Duplicados, QOTA_Errores, Validacion,
// Errores_PF, Errores_Ocular, and Generales when `generales_too`. A name that begins with a
// listed one counts as that table. Every other table is exported with the 48 standard fields.
bool exported_whole(std::string_view table_name, bool generales_too);

// Writes the rows of `source` in record order to `dest` as plain dBASE III: all its columns,
// or the 48 standard fields in their order. Returns the rows written. Throws dbf::TableError
// (a source without a standard field, a failure to write).
uint32_t write_export(const std::filesystem::path& source, const std::filesystem::path& dest, bool all_columns);

// "Exportar Tabla": the shown table `source`, named `table_name` in the table combo, to the
// file the user chooses in the save dialog, which proposes rutaexportados + "tabla_" + the
// name + ".dbf" (a chosen name without an extension takes ".dbf"). Only the chosen file is
// replaced. Then the box "El archivo Excel se ha creado con exito!  Ruta: <file>". Gives the
// file written, nullopt when the user cancelled (nothing written, no box).
std::optional<std::string> Exp_excel(Session& session, const std::filesystem::path& source,
                                     std::string_view table_name, const SaveDialog& save_dialog);

// "Exportar Todos": asks whether to export every table, ending the window's session; No
// changes nothing and gives false. Yes: `close_shown_table` runs, then every row of listado
// in record order has its scoped copy rutainformes + nom_tabla + ".dbf" written to
// rutaexportados + "tabla_" + nom_tabla + ".dbf" when it has rows (a copy without rows, or
// none, writes nothing and an earlier export of it stays); then the box with the export
// folder and "   Esta ventana se cerrará.". A row whose nom_tabla is no plain file name is
// exported nowhere and told before the exports (tell_refused_names). Gives true: the caller
// closes the window. Throws MissingFile without listado.dbf, files::FileError for a file
// that would land outside the export folder.
bool Exp_todos(Session& session, const std::function<void()>& close_shown_table);

// "Exportar" of the filtered view: the 48 standard fields of `source` to the file the user
// names in the save dialog (nothing proposed), then the box "Los archivos se han exportado
// con exito!   Ruta: <file>"; the window stays open. Gives the file written, nullopt when the
// user cancelled.
std::optional<std::string> btnExpGeneral(Session& session, const std::filesystem::path& source,
                                         const SaveDialog& save_dialog);

// The edition panel's buttons over the browser's shown table: "Exportar Tabla" and the
// filtered view's "Exportar" when the button is shown and enabled (else nullopt, nothing
// done), and "Exportar Todos" with the grid's table closed first. After Exp_todos gives true
// the caller closes the results window as its close box would.
std::optional<std::string> Exp_excel(Session& session, const Browser& browser, const SaveDialog& save_dialog);
std::optional<std::string> btnExpGeneral(Session& session, const Browser& browser, const SaveDialog& save_dialog);
bool Exp_todos(Session& session, Browser& browser);

// What the never-shown "Exportar" exports: a result table, or a search result by history
// number, identity number or diagnosis.
enum class RevisionSource { Tabla, Historia, DNI, Diagnostico };

// The workbook's base name: `value` + "_Revisado" for a result table (its name), else
// "Historia_", "DNI_" or "Diagnostico_" + the entered value + "_Revisado".
std::string revision_name(RevisionSource source, std::string_view value);

// The never-shown "Exportar": `source` with all its columns made into the workbook
// rutarevision + "tabla_" + revision_name() + ".xlsx" (Exportar_Excel, through a table of
// that base name in Temp\ that is removed afterwards), then a box with its path. A value that
// can't be part of a file name (empty, or holding \ / : * ? " < > | or a control character) is
// refused with a message and nothing is written. Gives the workbook's path (Windows form), or
// nullopt when refused.
std::optional<std::string> btnExportar(Session& session, const std::filesystem::path& source, RevisionSource choice,
                                       std::string_view value);

}  // namespace vok::quilmaro
