#pragma once
// The logic of the main window `principal`: its opening sequence, "...", the year and
// month lists, "Confirmar" and its exit sequence, as functions over the session's state.
// The window shows session.state.principal and calls these; no Qt here.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::array<std::string_view, 4> kAnios = {"2017", "2018", "2019", "2020"};
inline constexpr std::array<std::string_view, 12> kMeses = {"Enero",  "Febrero", "Marzo",     "Abril",
                                                            "Mayo",   "Junio",   "Julio",     "Agosto",
                                                            "Setiembre", "Octubre", "Noviembre", "Diciembre"};

// The 48 standard fields of the working record table, which the opening sequence puts in
// campos_estandar: the result tables made from its rows begin with them.
inline constexpr std::string_view kCamposEstandar =
    "cod_2000,ano,mes,nom_lote,num_pag,num_reg,dia,fichafam,cod_dpto,cod_prov,cod_dist,edad,tip_edad,sexo,"
    "establec,servicio,diagnost1,codigo1,labconf1,diagnost2,codigo2,labconf2,diagnost3,codigo3,labconf3,"
    "diagnost4,codigo4,labconf4,diagnost5,codigo5,labconf5,diagnost6,codigo6,labconf6,esta_reg,mt,dni,fi,et,st,"
    "cod_servsa,plaza,disa,cod_disa,cod_red,cod_mic,cat_estab,ambito";

// What principal's logic asks of the desktop.
class PrincipalDesktop {
 public:
  virtual ~PrincipalDesktop() = default;
  // Builds the menu bar menu1 on the main window.
  virtual void build_menu() = 0;
  // The folder dialog, starting at `start` (Windows form); the chosen folder in Windows
  // form ending with a backslash, or nullopt when the user cancelled.
  virtual std::optional<std::string> choose_folder(std::string_view start) = 0;
  // Opens the results window `cobertura` beside principal, or brings the open one forward.
  // May throw MissingFile (the administrator mode's DISA list).
  virtual void open_cobertura() = 0;
};

// Where this run's root and the register's folder are (Windows form, ending with "\").
struct Places {
  std::string rutamatriz;
  std::string rutabase;
};

// The folder variables, flags and controls as a fresh window has them.
void set_folders_and_flags(State& state, const Places& places);

// The opening sequence, run before the window shows: menu, folders and flags, the
// register folder's VOK_TEMP made when missing, campos_estandar; on a first start (no Final.dbf) the catalogs are
// switched and Final built; Final2.dbf and backup.dbf made from Final when missing;
// ComboDisa loaded; the period group enabled; VOK_TEMP emptied. `run_step` runs each
// step that may fail (under the error box, a missing file told by name); a failed step
// does not stop the others.
void opening_sequence(Session& session, PrincipalDesktop& desktop, const Places& places,
                      const std::function<void(std::string_view, const std::function<void()>&)>& run_step);

// ComboDisa from Final once it exists; only the first load counts.
void load_combo_disa(Session& session);

// ComboDisa's choice cleared: the container contLocalizacion received the focus.
void ComboDisa_cleared(State& state);
// The entry of code `cod_disa` chosen in ComboDisa: the list shown again as it was loaded
// (a refresh of Final does not reach it) and the code kept in valordisa. A code the list
// lacks clears the choice.
void ComboDisa_chosen(State& state, std::string_view cod_disa);

// The year list changed to `text`: kept in valoranio, the month choice cleared.
void ComboAnio_changed(State& state, std::string_view text);
// The month list changed to position `position` (1 to 12; 0 none): its text kept in valormes.
void ComboMes_changed(State& state, int position);

// "...": the folder dialog; the chosen folder becomes lruta, rutacarpetaanios and
// txtRutaBase; bandindex false; the period group enabled.
void cmdRuta(Session& session, PrincipalDesktop& desktop);

// "Confirmar": names the month's tables from the lists, makes the _original copies (each
// written beside and renamed into place; the live tables keep every byte, their first byte
// put back as soon as the copy is made), and opens the DISA group. A missing folder is
// made and told; a missing table is told by name and the lists are cleared, and so is a
// table laid out otherwise than quilmaro reads it (month_layout_refusal), before any copy.
void btnPeriodo(Session& session);

// The exit sequence: cie10.dbf and listado.dbf of Tablas Diagnosticos_servicios\ deleted,
// then `start_launcher` called when form_lanzador is "F", which becomes "T".
void exit_sequence(Session& session, const std::function<void()>& start_launcher);

}  // namespace vok::quilmaro
