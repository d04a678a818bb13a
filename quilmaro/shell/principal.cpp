#include "quilmaro/shell/principal.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/dbf/table.h"
#include "platform/files/beside.h"
#include "platform/files/file_ops.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/month_layout.h"
#include "register/marker.h"

namespace vok::quilmaro {
namespace {

void enable_period_group(PrincipalControls& c) {
  c.contPeriodo_enabled = c.ComboAnio_enabled = c.ComboMes_enabled = c.btnPeriodo_enabled = true;
}

// Copies the live table `live` to `copy` as plain dBASE III without the rows marked deleted.
// The live table is switched open for the copy and given back its own first byte after.
void copy_original(Session& session, const std::filesystem::path& live, const std::filesystem::path& copy) {
  const reg::OpenMarkerRestored marker(live, session.markers);
  session.current_table = live.string();
  const dbf::Table table = dbf::Table::open(live, dbf::Access::ReadOnly);
  dbf::copy_to(table, copy);
  session.current_table.clear();
}

void clear_period_choice(PrincipalControls& c) {
  c.ComboAnio.clear();
  c.ComboMes = 0;
}

// Step of "Confirmar" for one of the month's tables: false, told, when it is missing.
bool copy_month_table(Session& session, const std::string& nombre, const std::string& ruta,
                      const std::string& ruta_original) {
  State& s = session.state;
  const std::filesystem::path live = host(session, ruta);
  if (!files::path_exists(live)) {
    tell_missing_file(session, nombre);
    clear_period_choice(s.principal);
    return false;
  }
  copy_original(session, live, host(session, ruta_original));
  return true;
}

}  // namespace

void set_folders_and_flags(State& s, const Places& places) {
  s = State{};
  s.rutamatriz = places.rutamatriz;
  s.rutaubigeo = s.rutamatriz + "Tablas Ubigeo_tiempo\\";
  s.rutaestablecimientos = s.rutamatriz + "Tablas Establecimientos\\";
  s.rutadiagnosticos = s.rutamatriz + "Tablas Diagnosticos_servicios\\";
  s.rutacalidadmatriz = s.rutamatriz + "Tablas Calidad\\";
  s.rutacalidad = s.rutacalidadmatriz;
  s.rutaindicadores = s.rutaindicadoresmatriz = s.rutacalidadmatriz + "Indicadores\\";
  s.rutatemporal = s.rutamatriz + "Temp\\";
  s.rutaexportados = s.rutamatriz + "Exportados\\";
  s.rutarevision = s.rutamatriz + "Revision\\";
  s.rutainformes = s.rutamatriz + "Informes\\";
  s.rutabase = places.rutabase;
  s.rutavoktemp = s.rutabase + "VOK_TEMP\\";
  s.lruta = s.rutacarpetaanios = s.rutabase;
  s.rutalanzador = "C:\\brenvale\\";
  s.principal.txtRutaBase = s.lruta;
  s.principal.Caption = std::string(kCaption);
}

void load_combo_disa(Session& session) {
  PrincipalControls& c = session.state.principal;
  if (c.ComboDisa_loaded) return;
  c.ComboDisa_items = disa_entries(session);
  c.ComboDisa_loaded = true;
}

void opening_sequence(Session& session, PrincipalDesktop& desktop, const Places& places,
                      const std::function<void(std::string_view, const std::function<void()>&)>& run_step) {
  State& s = session.state;
  run_step("principal", [&] { desktop.build_menu(); });
  set_folders_and_flags(s, places);
  // Before any table is opened: what a killed save left marked open is closed again, and the
  // backup copy it had begun is removed.
  run_step("principal", [&] {
    session.markers.resume_in(host(session, s.rutamatriz), [&](const std::string& text) { session.ui.status_wait(text, 3); });
    files::remove_leftovers(host(session, s.rutamatriz + std::string(kRespaldos)));
  });
  run_step("principal", [&] { files::make_folder(host(session, s.rutavoktemp)); });
  s.campos_estandar = kCamposEstandar;
  run_step("principal", [&] {
    if (!files::path_exists(host(session, s.rutaestablecimientos + "Final.dbf"))) build_final(session);
    copy_final_when_missing(session);
    load_combo_disa(session);
  });
  s.principal.contPeriodo_enabled = true;
  s.principal.focus = "ComboAnio";
  run_step("principal", [&] { EliminarTemp(session, s.rutavoktemp, "*", "*"); });
}

void ComboDisa_cleared(State& state) { state.principal.ComboDisa.clear(); }

void ComboDisa_chosen(State& state, std::string_view cod_disa) {
  PrincipalControls& c = state.principal;
  const bool listed = std::any_of(c.ComboDisa_items.begin(), c.ComboDisa_items.end(),
                                  [&](const DisaEntry& entry) { return entry.cod_disa == cod_disa; });
  c.ComboDisa = listed ? std::string(cod_disa) : std::string();
  state.valordisa = c.ComboDisa;
}

void ComboAnio_changed(State& state, std::string_view text) {
  state.principal.ComboAnio = std::string(text);
  state.valoranio = std::string(text);
  state.principal.ComboMes = 0;
}

void ComboMes_changed(State& state, int position) {
  state.principal.ComboMes = position;
  state.valormes = position >= 1 && position <= 12 ? std::string(kMeses[position - 1]) : std::string();
}

void cmdRuta(Session& session, PrincipalDesktop& desktop) {
  State& s = session.state;
  if (std::optional<std::string> chosen = desktop.choose_folder(s.lruta)) {
    s.lruta = s.rutacarpetaanios = s.principal.txtRutaBase = *chosen;
  }
  s.bandindex = false;
  enable_period_group(s.principal);
}

void btnPeriodo(Session& session) {
  State& s = session.state;
  PrincipalControls& c = s.principal;
  s.anio = c.ComboAnio;
  s.indicemes = std::to_string(c.ComboMes);
  const std::string month = fmt::format("{:02}", c.ComboMes);
  const std::string year = s.anio.size() > 2 ? s.anio.substr(2, 2) : std::string();
  s.nombrevok1 = "vok1" + month + year;
  s.nombrevoka = "voka" + month + year;
  s.rutaarchivovok1 = s.lruta + s.nombrevok1 + ".dbf";
  s.rutaarchivovoka = s.lruta + s.nombrevoka + ".dbf";
  s.rutaarchivovok1_original = s.lruta + s.nombrevok1 + "_original.dbf";
  s.rutaarchivovoka_original = s.lruta + s.nombrevoka + "_original.dbf";
  // A copy left by an earlier run is never put back over the live table: the fresh copy replaces it.

  if (!files::path_exists(host(session, s.lruta))) {
    files::make_folder(host(session, s.lruta));
    session.ui.message(fmt::format("Ingrese las tablas VOK de {} donde correspondan.", s.anio),
                       "Creación de carpeta VOK", ui::Icon::Exclamation, ui::Buttons::Ok);
    return;
  }
  // A table laid out otherwise than the copies and the stages read it is refused, as a
  // missing one is told, before either is copied.
  if (const std::optional<std::string> refusal = month_layout_refusal(session, s.lruta)) {
    tell_refused_table(session, *refusal);
    clear_period_choice(c);
    return;
  }
  if (!copy_month_table(session, s.nombrevok1, s.rutaarchivovok1, s.rutaarchivovok1_original)) return;
  if (!copy_month_table(session, s.nombrevoka, s.rutaarchivovoka, s.rutaarchivovoka_original)) return;
  files::make_folder(host(session, s.rutaindicadores));

  c.contPeriodo_enabled = c.ComboAnio_enabled = c.ComboMes_enabled = c.btnPeriodo_enabled = false;
  c.contLocalizacion_enabled = true;
  c.ComboDisa_shown = c.ComboDisa_enabled = c.btnLocalizacion_shown = c.btnLocalizacion_enabled = true;
}

void exit_sequence(Session& session, const std::function<void()>& start_launcher) {
  State& s = session.state;
  // The register's disa.dbf was never given a column, and a disa.bak there is not ours.
  for (const char* name : {"cie10.dbf", "listado.dbf"}) files::remove_file(host(session, s.rutadiagnosticos + name));
  if (s.form_lanzador == "F") start_launcher();
  s.form_lanzador = "T";
}

}  // namespace vok::quilmaro
