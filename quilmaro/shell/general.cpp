/*
 * Holds the helpers shared across the program: turning its written paths into host paths, telling
 * the user about files that are missing or refused, emptying work folders, exporting a table to a
 * workbook and putting a report template in place. Paths pass through host, which asks the
 * session's drives; host_in adds a check that a name stays inside its folder. EliminarTemp deletes
 * only after is_own_scratch_folder has recognised the folder. Errors in the export and template
 * steps leave as exceptions.
 */
#include "quilmaro/shell/general.h"

#include <fmt/format.h>

#include <cctype>
#include <optional>
#include <system_error>

#include "platform/dbf/table.h"
#include "platform/files/confine.h"
#include "platform/files/file_error.h"
#include "platform/files/file_ops.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// std::tolower is undefined for negative values other than EOF, so a char above 127 has to go
// through unsigned char first.
bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// '*' any run of characters, '?' any one character; letters without regard to case.
bool wildcard_match(std::string_view pattern, std::string_view text) {
  // `star` is the place of the last '*' met, and `resume` the text position up to which that '*'
  // has swallowed characters.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same_letter(pattern[p], text[t]))) {
      ++p, ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character and matching restarts behind it. With
      // "a*b" on "acbb", it takes the "c", matches the first "b", finds text left over, takes that
      // "b" too and ends on the second. Earlier stars never need another try.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match nothing, so "*" also accepts an empty text.
  return p == pattern.size();
}

fs::path canonical_folder(const fs::path& folder) {
  std::error_code ec;
  // Brings different spellings of a folder to one form for comparing. The part that does not exist
  // yet is only normalised as text, and on an error the whole path is.
  fs::path out = fs::weakly_canonical(folder, ec);
  return ec ? folder.lexically_normal() : out;
}

// `folder` + `name`, with the backslash between them that a folder value may lack.
std::string in_folder(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty folder gets no backslash, which would turn the name into a path from the drive's
  // root.
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  return out + std::string(name);
}

// The store file and the name its copy takes, by level.
struct StoredTemplate {
  std::string_view store, report;
};

std::optional<StoredTemplate> stored_template(int level) {
  // Levels 1 to 4 share one template and 99 has its own; for other levels Decod copies nothing.
  if (level == 99) return StoredTemplate{"skd00ni99yes.mdm", "Reporte_TEKAR.xltx"};
  if (level >= 1 && level <= 4) return StoredTemplate{"skd00ni44yes.mdm", "Evaluacion_calidad_VOK.xltx"};
  return std::nullopt;
}

}  // namespace

fs::path host(const Session& session, std::string_view path) { return session.drives.locate(path); }

std::string shown(const Session& session, std::string_view path) { return session.drives.shown_as_written(path); }

fs::path host_in(const Session& session, std::string_view folder, std::string_view name) {
  fs::path path = host(session, in_folder(folder, name));
  // The check is made on the joined path, before a caller gets it.
  files::require_inside(host(session, folder), path);
  return path;
}

void tell_refused_names(Session& session, std::string_view table_file, const std::vector<RefusedName>& refused) {
  if (refused.empty()) return;
  std::string text;
  for (const RefusedName& r : refused) {
    // All refused rows go into a single box, one line each.
    if (!text.empty()) text += '\n';
    text += fmt::format("La fila {} de {} no se usa: \"{}\" no es un nombre de archivo (sin unidad, sin \\ ni / y sin ..).",
                        r.row, table_file, r.text);
  }
  session.ui.message(text, "Verificación de archivos", ui::Icon::Exclamation, ui::Buttons::Ok);
}

void tell_missing_file(Session& session, std::string_view name) {
  session.ui.message(fmt::format("No existe el archivo {} - Proceda a verificar. Gracias", name),
                     "Verificación de archivos", ui::Icon::Exclamation, ui::Buttons::Ok);
}

void tell_refused_table(Session& session, std::string_view refusal) {
  session.ui.message(refusal, "Verificación de archivos", ui::Icon::Exclamation, ui::Buttons::Ok);
}

bool is_own_scratch_folder(const Session& session, std::string_view folder) {
  const State& s = session.state;
  const fs::path wanted = canonical_folder(host(session, folder));
  // A folder value that is still empty is skipped, so it can't stand for a work folder.
  for (const std::string* own : {&s.rutavoktemp, &s.rutatemporal})
    if (!own->empty() && wanted == canonical_folder(host(session, *own))) return true;
  // A month's folder of the result, indicator and report trees.
  for (const std::string* tree : {&s.rutacalidadmatriz, &s.rutaindicadoresmatriz})
    if (!tree->empty() && wanted.parent_path() == canonical_folder(host(session, *tree))) return true;
  return !s.rutamatriz.empty() && wanted.parent_path() == canonical_folder(host(session, s.rutamatriz + "Informes\\"));
}

bool EliminarTemp(Session& session, std::string_view folder, std::string_view name_pattern,
                  std::string_view extension_pattern) {
  // This check must stay ahead of the listing: the patterns may be "*" and "*", which would empty
  // whatever folder is named.
  if (!is_own_scratch_folder(session, folder)) {
    session.ui.message(
        fmt::format("No se eliminan archivos de {}: no es una carpeta de trabajo del programa.", folder),
        "Eliminación de archivos", ui::Icon::Exclamation, ui::Buttons::Ok);
    return false;
  }
  const fs::path dir = host(session, folder);
  for (const std::string& name : files::list_folder(dir)) {
    if (name.empty() || name.front() == '.') continue;  // hidden
    std::error_code ec;
    // symlink_status looks at the entry itself, so links are left alone along with subfolders. An
    // entry whose status can't be read is skipped too.
    if (!fs::is_regular_file(fs::symlink_status(dir / name, ec))) continue;
    const size_t dot = name.rfind('.');
    // The last dot divides the name: "a.b.dbf" is "a.b" and "dbf". A name without a dot is all
    // stem, with an empty extension that "*" matches and "dbf" does not.
    const std::string_view stem = std::string_view(name).substr(0, dot);
    const std::string_view extension = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
    if (wildcard_match(name_pattern, stem) && wildcard_match(extension_pattern, extension)) files::remove_file(dir / name);
  }
  return true;
}

void Exportar_Excel(Session& session, std::string_view source_folder, std::string_view name,
                    std::string_view target_folder, uint32_t rows_per_sheet) {
  // Set before the table is opened and cleared only at the end, so an error in between leaves the
  // table's name for the error box.
  session.current_table = host(session, in_folder(source_folder, std::string(name) + ".dbf")).string();
  const dbf::Table table = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  workbook::TablePagesLook look;
  look.rows_per_page = rows_per_sheet;
  workbook::write_table_pages(host_in(session, target_folder, "tabla_" + std::string(name) + ".xlsx"), table, look);
  session.current_table.clear();
}

void Decod(Session& session, std::string_view indicator_folder, int level, std::string_view store_folder) {
  const std::optional<StoredTemplate> stored = stored_template(level);
  if (!stored) return;
  const fs::path store = host(session, in_folder(store_folder, stored->store));
  if (!files::path_exists(store)) throw MissingFile{std::string(stored->store)};
  // The report goes two levels above the indicator folder: for "R\A\M" the path is "R\A\M\..\..\",
  // which is "R".
  const std::string two_up = in_folder(indicator_folder, "..\\..\\");
  files::copy_file_atomically(store, host(session, two_up + std::string(stored->report)));
}

}  // namespace vok::quilmaro
