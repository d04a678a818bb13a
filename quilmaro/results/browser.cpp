/*
 * Keeps one BrowserControls value in step with the user's choices. show() reads relacion,
 * categoria_chosen() narrows it to one category's entries, and tabla_chosen() opens the file an
 * entry names; both choices are checked against the list filled before them. A change of table
 * passes through no_table(), which closes the old file and locks the grid, before show_table()
 * opens the next. Editing is a separate state: corregir() unlocks the grid, store_row() hands
 * edits to the Corrections object, and the next change of table locks it again.
 */
#include "quilmaro/results/browser.h"

#include <algorithm>
#include <set>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/confine.h"
#include "platform/files/file_ops.h"
#include "quilmaro/results/cobertura.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

constexpr size_t kGeneralesColumns = 55;
constexpr size_t kOtherColumns = 47;

// The padding is trimmed while the text is still in the table's code page; the conversion to UTF-8
// comes last.
std::string trimmed_utf8(const dbf::Row& row, const dbf::Field& f, dbf::Codepage cp) {
  return dbf::to_utf8(dbf::trim(row.text(f)), cp);
}

}  // namespace

std::vector<RelacionEntry> read_relacion(const Session& session, std::vector<RefusedName>* refused) {
  const State& s = session.state;
  require_file(session, s.rutadiagnosticos, "relacion.dbf");
  const dbf::Table relacion = dbf::Table::open(host(session, s.rutadiagnosticos + "relacion.dbf"), dbf::Access::ReadOnly);
  const dbf::Field categoria = relacion.field("categoria"), nom_tabla = relacion.field("nom_tabla"),
                   variable = relacion.field("variable"), desc_tabla = relacion.field("desc_tabla");
  const dbf::Codepage cp = relacion.codepage();
  std::vector<RelacionEntry> out;
  relacion.scan([&](const dbf::Row& row) {
    std::string name = trimmed_utf8(row, nom_tabla, cp);
    // tabla_chosen() appends this name to the report folder to form a path, so a name with a
    // folder part could lead elsewhere. Such rows are recorded with their number and skipped, and
    // the scan goes on.
    if (!files::is_plain_file_name(name)) {
      if (refused) refused->push_back({row.recno() + 1, std::move(name)});
      return;
    }
    out.push_back({trimmed_utf8(row, categoria, cp), std::move(name), trimmed_utf8(row, variable, cp),
                   trimmed_utf8(row, desc_tabla, cp)});
  });
  return out;
}

size_t shown_columns_of(std::string_view nom_tabla, size_t field_count) {
  // A general table of 60 fields shows 55 and hides the last 5; one of 40 fields shows all 40.
  return std::min(field_count, nom_tabla == "Generales" ? kGeneralesColumns : kOtherColumns);
}

bool never_corrected(std::string_view nom_tabla) { return nom_tabla == "Duplicados" || nom_tabla == "Validacion"; }

void Browser::show() {
  std::vector<RefusedName> refused;
  // relacion is read before the controls are reset, so a missing file throws while they still
  // stand as they were.
  relacion_ = read_relacion(session_, &refused);
  tell_refused_names(session_, "relacion.dbf", refused);
  // The set drops repeated categories and sorts by bytes, so in UTF-8 a name beginning with "É"
  // comes after one beginning with "Z".
  std::set<std::string> categories;
  for (const RelacionEntry& e : relacion_) categories.insert(e.categoria);
  c_ = BrowserControls{};
  c_.shown = true;
  c_.ComboCategoria.assign(categories.begin(), categories.end());
  no_table();
}

void Browser::lock_grid() {
  c_.grid.editable = false;
  c_.lblGrid = kTablaBloqueada;
  c_.lblGrid_colour = LabelColour::Red;
}

// The common starting point of every change of table. It releases the open file, empties and locks
// the grid and disables the buttons that need a table, but leaves the chosen category and table,
// Edit1 and bandbtnmas to the caller.
void Browser::no_table() {
  shown_table_.reset();
  shown_folder_.clear();
  c_.grid = GridSource{};
  lock_grid();
  c_.btnCorregir.enabled = c_.btnGuardar.enabled = false;
  c_.Exp_excel.enabled = c_.btnExpGeneral.enabled = false;
}

bool Browser::categoria_chosen(std::string_view categoria) {
  if (!c_.shown || std::find(c_.ComboCategoria.begin(), c_.ComboCategoria.end(), categoria) == c_.ComboCategoria.end())
    return false;
  c_.btnMas.shown = false;
  filter_ended();
  c_.btnExpGeneral.shown = false;
  no_table();
  c_.Edit1.clear();
  c_.categoria = std::string(categoria);
  c_.tabla.clear();
  c_.ComboTablas.clear();
  for (const RelacionEntry& e : relacion_) {
    if (e.categoria != categoria) continue;
    // Entries count as repeated only when all three texts agree, so one table listed under two
    // variables stays twice. Checking against the list already built keeps the record order.
    const auto same = [&](const RelacionEntry& o) {
      return o.nom_tabla == e.nom_tabla && o.variable == e.variable && o.desc_tabla == e.desc_tabla;
    };
    if (std::none_of(c_.ComboTablas.begin(), c_.ComboTablas.end(), same)) c_.ComboTablas.push_back(e);
  }
  c_.ComboTablas_enabled = true;
  session_.state.default_folder = session_.state.rutainformes;
  return true;
}

bool Browser::tabla_chosen(std::string_view nom_tabla) {
  // The iterator stays valid through the calls below, because no_table() and filter_ended() do not
  // touch ComboTablas.
  const auto listed = std::find_if(c_.ComboTablas.begin(), c_.ComboTablas.end(),
                                   [&](const RelacionEntry& e) { return e.nom_tabla == nom_tabla; });
  if (!c_.ComboTablas_enabled || listed == c_.ComboTablas.end()) return false;
  const State& s = session_.state;
  session_.state.default_folder = s.rutainformes;
  no_table();
  filter_ended();
  c_.tabla = listed->nom_tabla;
  c_.tab_general = c_.tabla == "Generales";
  c_.btnMas.shown = c_.tab_general;
  c_.Exp_todos.shown = c_.Exp_excel.shown = !c_.tab_general;
  c_.btnExpGeneral.shown = false;
  const std::string path = s.rutainformes + c_.tabla + ".dbf";
  // A missing copy still counts as a choice made: tabla keeps the name and the result is true, but
  // the grid stays empty and its buttons disabled.
  if (!files::path_exists(host(session_, path))) {
    c_.Edit1.clear();
    session_.ui.message("No existe el archivo " + c_.tabla + ".dbf", "Verificación de archivos", ui::Icon::Exclamation,
                        ui::Buttons::Ok);
    return true;
  }
  show_table(s.rutainformes, path, "tabgrid", c_.tabla);
  c_.Edit1 = listed->variable + ":" + listed->desc_tabla;
  buttons_by_content(c_.tabla);
  return true;
}

// Opens the table and fills the grid's description from it. current_table is set for the time of
// the opening and stays set if that throws. The row count is taken once, here.
void Browser::show_table(const std::string& folder, const std::string& path, std::string_view alias,
                         std::string_view nom_tabla) {
  session_.current_table = host(session_, path).string();
  shown_folder_ = folder;
  shown_table_.emplace(dbf::Table::open(session_.current_table, dbf::Access::ReadOnly));
  const dbf::Table& table = *shown_table_;
  c_.grid.table = path;
  c_.grid.alias = std::string(alias);
  c_.grid.fields.clear();
  for (const dbf::FieldDef& f : table.fields()) c_.grid.fields.push_back(f.name);
  c_.grid.shown_columns = shown_columns_of(nom_tabla, c_.grid.fields.size());
  c_.grid.rows = table.record_count();
  session_.current_table.clear();
}

void Browser::buttons_by_content(std::string_view nom_tabla) {
  const bool rows = c_.grid.rows > 0;
  c_.Exp_excel.enabled = rows;
  // Duplicados with 12 rows can be exported but not corrected; any table without rows allows
  // neither.
  c_.btnCorregir.enabled = rows && !never_corrected(nom_tabla);
  c_.btnGuardar.enabled = false;
}

void Browser::filter_applied(const std::string& filtrado, std::string_view descrip) {
  // This must come first: it also resets the label and the buttons, which the lines below then set
  // for the filtered view. c_.tabla is left alone, so the earlier choice is remembered.
  no_table();
  show_table(session_.state.rutatemporal, filtrado, "tab_filtrado", "Generales");
  c_.bandbtnmas = true;
  c_.lblGrid = std::string(descrip);
  c_.lblGrid_colour = LabelColour::Black;
  c_.btnExpGeneral.shown = c_.btnExpGeneral.enabled = true;
  c_.btnCorregir.enabled = c_.grid.rows > 0;
  // The filtered grid starts on its first row: Edit1 tells that row's messages, not those of
  // the row the unfiltered grid stood on.
  c_.Edit1 = c_.grid.rows > 0 ? row_messages(*shown_table_, shown_table_->row(0)) : std::string();
}

void Browser::filter_ended() { c_.bandbtnmas = false; }

bool Browser::corregir() {
  // Besides the button, a table must be in the grid, since store_row() later builds its path from
  // grid.table.
  if (!c_.btnCorregir.enabled || c_.grid.table.empty()) return false;
  c_.grid.editable = true;
  c_.lblGrid = kTablaDesbloqueada;
  c_.lblGrid_colour = LabelColour::Green;
  c_.btnGuardar.enabled = true;
  return true;
}

// The result may point into controls.tabla, so it must not be kept beyond the controls or a change
// of the chosen table.
std::string_view colour_rules_of(const BrowserControls& controls) {
  return controls.bandbtnmas ? std::string_view("Generales") : std::string_view(controls.tabla);
}

void Browser::cell_moved(uint32_t position) {
  // Positions count from one and the table's rows from zero. Position 0 has to be refused before
  // the subtraction, which in unsigned arithmetic would wrap to 4294967295.
  if (!c_.tab_general || !shown_table_ || position < 1 || position > c_.grid.rows) return;
  c_.Edit1 = row_messages(*shown_table_, shown_table_->row(position - 1));
}

// Key columns stay closed to typing even after corregir() has unlocked the grid.
bool Browser::column_editable(std::string_view field) const { return c_.grid.editable && !is_key_field(field); }

std::optional<std::string> Browser::store_row(uint32_t position, const std::vector<CellEdit>& edits) {
  if (!c_.grid.editable) return std::string(kTablaBloqueada);
  session_.current_table = host(session_, c_.grid.table).string();
  // The path is checked against the folder the table was shown from before any edit is passed on;
  // when the check throws, current_table still names the table.
  files::require_inside(host(session_, shown_folder_), session_.current_table);
  std::optional<std::string> refused = corrections_.store_row(session_.current_table, c_.tabla, position, edits);
  session_.current_table.clear();
  return refused;
}

void Browser::grid_closed() {
  // no_table() does not end the filtered mode, so the flag is cleared separately; otherwise
  // colour_rules_of() would go on giving the rules of Generales.
  no_table();
  c_.bandbtnmas = false;
}

}  // namespace vok::quilmaro
