/*
 * Writes result tables out as dBASE III files, or as a workbook by way of a temporary table. Every
 * table written here goes through export_to, which notes the source in the session, and
 * write_export, which picks the columns. The overloads that take a Browser only check that the
 * button can be used and then call the one with an explicit source. Exp_todos differs in needing
 * the shown table closed first and in ending the window's session when it gives true.
 */
#include "quilmaro/results/exportar.h"

#include <fmt/format.h>

#include <array>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/confine.h"
#include "platform/files/file_ops.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/principal.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// Ends in a blank because the path is appended directly.
constexpr std::string_view kArchivoCreado = "El archivo Excel se ha creado con exito!  Ruta: ";
constexpr std::string_view kArchivosExportados = "Los archivos se han exportado con exito!   Ruta: ";
// Follows the path in the same message, hence the leading blanks.
constexpr std::string_view kVentanaSeCierra = "   Esta ventana se cerrará.";
constexpr std::string_view kExportarTodos =
    "La exportación de TODAS las tablas dará por concluida la sesión en este formulario.\n"
    "¿Desea exportar de todos modos?";

std::vector<std::string> standard_fields() {
  std::vector<std::string> out;
  std::string_view rest = kCamposEstandar;
  while (!rest.empty()) {
    // For "a,b,c" this gives "a", then "b"; at "c" no comma is found, substr takes the rest and
    // the emptied view ends the loop. Names aren't trimmed, so a blank after a comma would become
    // part of the name.
    const size_t comma = rest.find(',');
    out.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return out;
}

// The save dialog's file as a table file: a name without an extension takes ".dbf".
std::string with_extension(std::string file) {
  // Both separators count, since the dialog may give a Windows path or a host path. In
  // "C:\v1.2\lista" the last dot is at 5 and the last separator at 7, so the dot belongs to a
  // folder and ".dbf" is added; "lista.xls" stays as it is.
  const size_t name = file.find_last_of("\\/");
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos || (name != std::string::npos && dot < name)) file += ".dbf";
  return file;
}

void tell(Session& session, std::string_view text) {
  session.ui.message(text, kExportacionTitulo, ui::Icon::Information, ui::Buttons::Ok);
}

// Writes `source` to the host file `dest` with the session's table noted.
void export_to(Session& session, const fs::path& source, const fs::path& dest, bool all_columns) {
  // Cleared only on success: if the export throws, the session still names the source.
  session.current_table = source.string();
  write_export(source, dest, all_columns);
  session.current_table.clear();
}

}  // namespace

bool exported_whole(std::string_view table_name, bool generales_too) {
  constexpr std::array<std::string_view, 5> kWhole = {"Duplicados", "QOTA_Errores", "Validacion", "Errores_PF",
                                                      "Errores_Ocular"};
  // Matches by prefix and with case: "Validacion_2" is exported whole, "validacion" is not.
  for (const std::string_view whole : kWhole)
    if (table_name.starts_with(whole)) return true;
  return generales_too && table_name.starts_with("Generales");
}

uint32_t write_export(const fs::path& source, const fs::path& dest, bool all_columns) {
  const dbf::Table table = dbf::Table::open(source, dbf::Access::ReadOnly);
  dbf::CopyOptions options;
  options.format = dbf::Format::DBase3;
  // An export is the user's copy of a result table, made again at will: it is renamed into
  // place complete, but not waited for on the disk.
  options.durable = false;
  // With fields left unset every column is copied; otherwise the order of the list is the column
  // order of the export.
  if (!all_columns) options.fields = standard_fields();
  return dbf::copy_to(table, dest, options);
}

std::optional<std::string> Exp_excel(Session& session, const fs::path& source, std::string_view table_name,
                                     const SaveDialog& save_dialog) {
  // table_name serves only for this proposal and the choice of columns; the rows come from source.
  const std::string proposed = session.state.rutaexportados + "tabla_" + std::string(table_name) + ".dbf";
  const std::optional<std::string> chosen = save_dialog(kGuardarArchivo, "DBF", proposed);
  if (!chosen) return std::nullopt;
  // Only the chosen file is replaced: an earlier export under the proposed name stays when
  // the user saves elsewhere.
  const std::string file = with_extension(*chosen);
  // With false, a Generales table exported on its own gets the standard fields, while Exp_todos
  // writes it with all its columns.
  export_to(session, source, host(session, file), exported_whole(table_name, false));
  tell(session, std::string(kArchivoCreado) + shown(session, file));
  return file;
}

bool Exp_todos(Session& session, const std::function<void()>& close_shown_table) {
  if (session.ui.message(kExportarTodos, kExportacionTitulo, ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
    return false;
  // Runs only after Yes and before any table is opened. The grid is therefore already closed if
  // listado.dbf turns out to be missing and the next step throws.
  close_shown_table();
  const State& s = session.state;
  require_file(session, s.rutadiagnosticos, "listado.dbf");
  session.current_table = host(session, s.rutadiagnosticos + "listado.dbf").string();
  const dbf::Table listado = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  const dbf::Field nom_tabla = listado.field("nom_tabla");
  std::vector<std::string> names;
  std::vector<RefusedName> refused;
  // All names are sorted out before the first export, so the refused ones are told in one go.
  // Accepted names keep the table's own bytes; refused ones are converted to UTF-8 for the
  // message, with rows counted from 1.
  listado.scan([&](const dbf::Row& row) {
    std::string name(dbf::trim(row.text(nom_tabla)));
    if (files::is_plain_file_name(name)) {
      names.push_back(std::move(name));
    } else {
      refused.push_back({row.recno() + 1, dbf::to_utf8(name, listado.codepage())});
    }
  });
  session.current_table.clear();
  tell_refused_names(session, "listado.dbf", refused);
  for (const std::string& name : names) {
    // A catalogue entry the report step made no copy of is skipped like an empty copy.
    const fs::path copy = host_in(session, s.rutainformes, name + ".dbf");
    if (!files::path_exists(copy)) continue;
    // Set before the open, so an error while counting names this copy and not the one before.
    session.current_table = copy.string();
    // The temporary table is closed at the end of this condition, before export_to opens the same
    // file again. An empty copy is skipped so that an earlier export isn't replaced by a table
    // without rows.
    if (dbf::Table::open(copy, dbf::Access::ReadOnly).live_count() == 0) continue;
    export_to(session, copy, host_in(session, s.rutaexportados, "tabla_" + name + ".dbf"), exported_whole(name, true));
  }
  // Needed besides the clearing in export_to, because a skipped empty copy leaves its path noted.
  session.current_table.clear();
  tell(session, std::string(kArchivosExportados) + shown(session, s.rutaexportados) + std::string(kVentanaSeCierra));
  return true;
}

std::optional<std::string> btnExpGeneral(Session& session, const fs::path& source, const SaveDialog& save_dialog) {
  const std::optional<std::string> chosen = save_dialog(kGuardarArchivo, "DBF", "");
  if (!chosen) return std::nullopt;
  const std::string file = with_extension(*chosen);
  // Always the standard fields, whatever table the filtered view came from.
  export_to(session, source, host(session, file), false);
  // The window stays open, so its closing is not announced.
  tell(session, std::string(kArchivosExportados) + shown(session, file));
  return file;
}

std::optional<std::string> Exp_excel(Session& session, const Browser& browser, const SaveDialog& save_dialog) {
  const BrowserControls& c = browser.controls();
  // An empty grid.table means there is no source to export, even if the button could be pressed.
  if (!c.Exp_excel.shown || !c.Exp_excel.enabled || c.grid.table.empty()) return std::nullopt;
  return Exp_excel(session, host(session, c.grid.table), c.tabla, save_dialog);
}

std::optional<std::string> btnExpGeneral(Session& session, const Browser& browser, const SaveDialog& save_dialog) {
  const BrowserControls& c = browser.controls();
  if (!c.btnExpGeneral.shown || !c.btnExpGeneral.enabled || c.grid.table.empty()) return std::nullopt;
  return btnExpGeneral(session, host(session, c.grid.table), save_dialog);
}

bool Exp_todos(Session& session, Browser& browser) {
  // Needs no shown table, unlike the other two buttons, because the tables come from listado.
  if (!browser.controls().Exp_todos.shown || !browser.controls().Exp_todos.enabled) return false;
  return Exp_todos(session, [&] { browser.grid_closed(); });
}

std::string revision_name(RevisionSource source, std::string_view value) {
  switch (source) {
    // Leaves the switch for the final return, where the value alone is the stem: "Validacion"
    // gives "Validacion_Revisado", while Historia with "123" gives "Historia_123_Revisado".
    case RevisionSource::Tabla: break;
    case RevisionSource::Historia: return fmt::format("Historia_{}_Revisado", value);
    case RevisionSource::DNI: return fmt::format("DNI_{}_Revisado", value);
    case RevisionSource::Diagnostico: return fmt::format("Diagnostico_{}_Revisado", value);
  }
  return fmt::format("{}_Revisado", value);
}

std::optional<std::string> btnExportar(Session& session, const fs::path& source, RevisionSource choice,
                                       std::string_view value) {
  const std::string_view entered = dbf::trim(value);
  // Checked before anything is created, since the value becomes part of both the temporary table's
  // name and the workbook's. A value of blanks only is empty after trimming and is refused too.
  if (!files::is_plain_file_name(entered)) {
    session.ui.message(fmt::format("El valor \"{}\" no puede formar parte del nombre de un archivo.", entered),
                       kExportacionTitulo, ui::Icon::Stop, ui::Buttons::Ok);
    return std::nullopt;
  }
  const State& s = session.state;
  const std::string name = revision_name(choice, entered);
  // The table the workbook is made from lives in the program's Temp\, never among the
  // register's month tables, and goes once the workbook is made or has failed.
  struct Remove {
    // The guard is set up before the table is written, so its destructor also runs when the export
    // or the workbook step throws. It uses the error_code form of remove because an exception
    // leaving a destructor would end the program.
    fs::path path;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove(path, ec);  // a table left behind in Temp\ harms nothing
    }
  } remove{host_in(session, s.rutatemporal, name + ".dbf")};
  // The table must be complete in Temp before Exportar_Excel, which is given only the folder and
  // the base name to find it by.
  export_to(session, source, remove.path, true);
  Exportar_Excel(session, s.rutatemporal, name, s.rutarevision);
  // Built here and not returned by the call above, so it has to follow the naming Exportar_Excel
  // uses; otherwise the box and the caller get a wrong path.
  const std::string workbook = s.rutarevision + "tabla_" + name + ".xlsx";
  tell(session, std::string(kArchivoCreado) + shown(session, workbook));
  return workbook;
}

}  // namespace vok::quilmaro
