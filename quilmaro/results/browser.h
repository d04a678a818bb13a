#pragma once
// The result-table browser of the results window as a model: the category and table
// combos over relacion, the criterion box Edit1, which table the grid shows (a scoped copy
// of the report folder, or the filtered general table), its hidden columns, its lock label
// and the buttons of the edition panel by the table's content. The Qt window shows
// controls() and calls the handlers; the grid reads its rows from the shown table itself.
//
// Whenever the grid has no table (after the report step, a category choice or a save),
// "Corregir", "Guardar cambios", "Exportar Tabla" and "Exportar" are disabled until a table
// is chosen or a filter is applied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/results/correccion.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kTablaDesbloqueada = "Tabla de resultados desbloqueada(Modo Lectura-Escritura)";

// One entry of relacion, trimmed and in UTF-8.
struct RelacionEntry {
  std::string categoria, nom_tabla, variable, desc_tabla;
  bool operator==(const RelacionEntry&) const = default;
};

// relacion of Tablas Diagnosticos_servicios\, in record order: the rows whose nom_tabla is a
// plain file name, which alone name a file of the report folder. The other rows are left out
// and, when `refused` is given, added to it. Throws MissingFile without relacion.
std::vector<RelacionEntry> read_relacion(const Session& session, std::vector<RefusedName>* refused = nullptr);

struct Button {
  bool shown = true;
  bool enabled = false;
};

enum class LabelColour { Red, Green, Black };

// What the grid shows. No table: `table` empty, no fields, no rows.
struct GridSource {
  std::string table;                // Windows-form path of the shown table
  std::string alias;                // "tabgrid" or "tab_filtrado"
  std::vector<std::string> fields;  // the table's fields in order, as the header names them
  size_t shown_columns = 0;         // columns from this position on are hidden (zero wide)
  uint32_t rows = 0;                // rows 1 to `rows`, in record order
  bool editable = false;            // after "Corregir"; the key columns never are
};

struct BrowserControls {
  bool shown = false;  // every browsing control; shown once the report step has run
  std::vector<std::string> ComboCategoria;  // distinct categories, ascending
  std::string categoria;                    // the chosen one; empty for none
  std::vector<RelacionEntry> ComboTablas;   // the chosen category's entries, in record order
  bool ComboTablas_enabled = false;
  std::string tabla;  // the chosen nom_tabla; empty for none
  std::string Edit1;  // the criterion, or for Generales the current row's messages
  std::string lblGrid;
  LabelColour lblGrid_colour = LabelColour::Red;
  GridSource grid;
  Button btnMas{false, true};
  Button Exp_excel{true, false};  // "Exportar Tabla"
  Button Exp_todos{true, true};   // "Exportar Todos"
  Button btnExpGeneral{false, false};  // "Exportar", the filtered view's export
  Button btnCorregir{true, false};
  Button btnGuardar{true, false};
  bool tab_general = false;  // the chosen table is Generales (also in the filtered mode)
  bool bandbtnmas = false;   // the filtered mode: the grid shows tab_filtrado
};

// The number of columns the grid shows of `nom_tabla`: 55 for Generales, 47 for the others.
size_t shown_columns_of(std::string_view nom_tabla, size_t field_count);
// Duplicados and Validacion are exported but never corrected.
bool never_corrected(std::string_view nom_tabla);
// The table whose colour rules the grid applies: in the filtered mode the general-error
// map of Generales, whose rows it shows; otherwise the chosen table's own.
std::string_view colour_rules_of(const BrowserControls& controls);

class Browser {
 public:
  explicit Browser(Session& session) : session_(session) {}
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  const BrowserControls& controls() const { return c_; }

  // The end of the report step: the controls shown, the categories loaded from relacion,
  // the table combo disabled, the grid empty and locked. The rows of relacion left out
  // (read_relacion) are told once here (tell_refused_names) and offered nowhere. Throws
  // MissingFile without relacion.
  void show();

  // A category chosen: the filtered mode ends, the grid empties and locks, the table combo
  // lists the category's entries. False, changing nothing, for a category not listed.
  bool categoria_chosen(std::string_view categoria);
  // An entry of the table combo chosen by nom_tabla: its scoped copy in rutainformes shown,
  // the buttons set by its content. A copy that is missing is told ("No existe el archivo
  // <nom_tabla>.dbf") and leaves the grid with no table. False, changing nothing, for an
  // entry not listed or a disabled combo.
  bool tabla_chosen(std::string_view nom_tabla);

  // The filtered mode's entry, for the error-detail window's "Filtrar": the grid shows
  // `filtrado` (Windows-form path of the filtered general table) as tab_filtrado, with the
  // columns of Generales hidden, `descrip` in black in lblGrid, "Exportar" shown and
  // enabled, "Corregir" as a table choice would set it, Edit1 the messages of the first
  // filtered row (empty without rows). The grid is locked.
  void filter_applied(const std::string& filtrado, std::string_view descrip);
  // The filtered mode's exit (a category or table choice ends it): bandbtnmas false.
  void filter_ended();

  // "Corregir": the grid editable, lblGrid green, "Guardar cambios" enabled. False,
  // changing nothing, while "Corregir" is disabled.
  bool corregir();
  // After a save: the grid has no table, locked; the buttons as without a table.
  void grid_closed();

  // The grid's current row became `position` (1 for the first row): for Generales, Edit1
  // lists the row's messages; other tables keep their criterion.
  void cell_moved(uint32_t position);
  // A column the user can type into: the grid is editable and the column is no key column.
  bool column_editable(std::string_view field) const;
  // The edits of row `position` stored when the grid leaves the row (the grid's row
  // buffer). Returns the message that refuses them (also when the grid is locked); nothing
  // is stored then. Throws files::FileError, storing nothing, when the shown table lies
  // outside the folder it is shown from (the report folder, or Temp\ in the filtered mode).
  std::optional<std::string> store_row(uint32_t position, const std::vector<CellEdit>& edits);
  // The rows changed in this window and not yet saved.
  Corrections& corrections() { return corrections_; }

 private:
  void lock_grid();
  void no_table();
  // The grid on `path` (Windows form) of `folder`, for `nom_tabla`'s columns.
  void show_table(const std::string& folder, const std::string& path, std::string_view alias,
                  std::string_view nom_tabla);
  void buttons_by_content(std::string_view nom_tabla);

  Session& session_;
  BrowserControls c_;
  // The table the grid shows, held open while it is shown: the current row's messages are
  // read from it at every cell move. It sees the edits stored in the file meanwhile.
  std::optional<dbf::Table> shown_table_;
  std::string shown_folder_;  // the folder the shown table lies in, where its edits are stored
  std::vector<RelacionEntry> relacion_;
  Corrections corrections_;
};

}  // namespace vok::quilmaro
