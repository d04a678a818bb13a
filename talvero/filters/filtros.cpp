// The filter procedures of `filtros`: establishment type, sector, care unit, period, age
// groups, staff, financer and ethnicity.

#include "talvero/filters/filtros.h"

#include <fmt/format.h>

#include <optional>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "talvero/filters/period.h"
#include "talvero/framework/arguments.h"
#include "talvero/framework/ethnicity_catalog.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// What a catalog lookup hands back: the name in display form, whole and shortened, and one more
// field kept raw for storing in the settings.
struct Found {
  std::string name;      // UTF-8, trailing blanks removed
  std::string first_40;  // the first 40 characters of the name, UTF-8, trailing blanks removed
  std::string extra;     // the extra field's stored text, when one was asked for
};

// Where a filter's value is named.
struct Catalog {
  std::string_view file;  // in Datos\, found without regard to case
  std::string_view code_field;
  std::string_view name_field;
  // The empty default lets a catalog be written with three names; look_up then leaves Found::extra
  // empty.
  std::string_view extra_field = {};  // also read from the row found, when given
};

// The first row of Datos\<file> whose code equals `value` exactly; nullopt when the file is
// missing or no row has the code. A damaged table is an unexpected error.
std::optional<Found> look_up(const fs::path& datos, const Catalog& catalog, std::string_view value) {
  const auto& [file, code_field, name_field, extra_field] = catalog;
  const fs::path path = files::resolve(datos / file);
  // A missing file looks the same to the caller as an unknown code, so look_up_or_reset also sets
  // the filter back to all in that case.
  if (!files::path_exists(path)) return std::nullopt;
  const dbf::Table table = dbf::Table::open(path, dbf::Access::ReadOnly);
  const dbf::Field code = table.field(code_field);
  const dbf::Field name = table.field(name_field);
  const uint32_t n = table.record_count();
  for (uint32_t i = 0; i < n; ++i) {
    const dbf::Row row = table.row(i);
    // Deleted rows are passed over, and with duplicate codes the first row in table order wins.
    if (row.deleted() || !dbf::equal_exact(row.text(code), value)) continue;
    // The catalogs' code pages have one byte per character.
    const std::string_view stored = row.text(name);
    // The 40 characters are cut from the stored bytes, before the conversion, because in UTF-8 an
    // accented letter takes more than one byte. Blanks are trimmed after the cut, which can end
    // between two words.
    Found found{dbf::to_utf8(dbf::trim_right(stored), table.codepage()),
                dbf::to_utf8(dbf::trim_right(stored.substr(0, 40)), table.codepage()), {}};
    // Neither trimmed nor converted, so the value keeps its stored width.
    if (!extra_field.empty()) found.extra = std::string(row.text(table.field(extra_field)));
    return found;
  }
  return std::nullopt;
}

bool is_all(std::string_view value, std::string_view all) { return dbf::equal_exact(value, all); }

// The catalog row of a filter's `value`; nullopt for the all value, and for a value the
// catalog no longer holds, which goes back to `all` without a word.
std::optional<Found> look_up_or_reset(const fs::path& datos, const Catalog& catalog, std::string& value,
                                      std::string_view all) {
  // The all value is settled without opening the catalog. Callers get nullopt both here and after
  // a reset, and in both cases value equals all when they go on.
  if (is_all(value, all)) return std::nullopt;
  std::optional<Found> found = look_up(datos, catalog, value);
  // value refers to the setting itself, so this changes the filter and not just what is shown.
  if (!found) value = all;
  return found;
}

constexpr Catalog kTablaups{"tablaups.dbf", "cod_servsa", "desc_servs"};
constexpr Catalog kProfesio{"Profesio.dbf", "cod_prof", "desc_prof"};
// The fourth name makes look_up also read the person's cod_prof, which p_Personal1 stores as the
// professional group.
constexpr Catalog kMstrpers{"MstrPers.dbf", "codpsal", "nombre", "cod_prof"};
constexpr Catalog kFinancia{"Financia.dbf", "cod_fina", "desc_fina"};
constexpr Catalog kEtnias{"Etnias.dbf", "codgen", "pertetnia"};

int start_year(const Settings& s) { return s._vmfechaini.year(); }

// Its file name, kept for the Catalog that names it.
std::string ethnicity_file(const Settings& s) { return std::string(period_ethnicity_catalog(s)) + ".dbf"; }

// The prefix is used only with a name: a group found reads "Grupo: " and its name, while without
// one the text is kNone alone, which show_personal and show_etnia compare against.
std::string named(std::string_view prefix, const std::optional<Found>& found) {
  return found ? fmt::format("{}{}", prefix, found->name) : std::string(kNone);
}

std::string labelled(std::string_view label, std::string_view text) { return fmt::format("{}{}", label, text); }

}  // namespace

// The picker returns its fields at full width joined by ";", so a choice like "01  ;NAME" has to
// be cut at the first field and trimmed to "01". An empty result means no choice, and the callers
// then return with the filter unchanged.
std::string Filtros::pick_code(Picker picker) {
  const std::string chosen = dialogs_.open_picker(picker);
  if (chosen.empty()) return {};
  return std::string(dbf::trim(CArgumento(chosen, 1)));
}

// --- establishment type and sector ---

void Filtros::p_TipoEstablecimiento(std::string_view code) {
  session_.state.settings._vmtipoestablecimiento = std::string(code);
  p_TipoEstablecimiento1();
}

// Shows the stored setting without choosing a new one. The other procedures ending in 1 do the
// same for their filters, so they can be run again whenever the setting changes; those ending in 2
// put the filter back to all first.
void Filtros::p_TipoEstablecimiento1() {
  const std::string& code = session_.state.settings._vmtipoestablecimiento;
  // A code that isn't among the items is shown as kNone, but the setting keeps it: there is no
  // reset here as there is for the catalog filters.
  std::string_view caption = combo_caption(kTipoEstablecimientoItems, code);
  if (caption.empty()) caption = kNone;
  menu_.set("ambito", 11, labelled("Tipo de Establecimiento :  ", caption), caption != kNone);
  // Whether the entry can be used depends on the level alone, so at level 5 it is disabled even
  // with a type chosen.
  menu_.set_enabled("ambito", 11, session_.state.settings._vmnivel != 5);
  window_.cboTipoEstablecimiento = code;
  window_changed();
}

void Filtros::p_AmbitoEESS(std::string_view code) {
  session_.state.settings._vmambitoeess = std::string(code);
  p_AmbitoEESS1();
}

void Filtros::p_AmbitoEESS1() {
  window_.comboAmbito = session_.state.settings._vmambitoeess;
  window_changed();
}

// --- care unit ---

void Filtros::p_Servicio() {
  const std::string code = pick_code(Picker::hservicios);
  if (code.empty()) return;
  session_.state.settings._vmservicio = code;
  p_Servicio1();
}

// May change _vmservicio: a code no longer in tablaups.dbf goes back to kAllServicio, and the
// menu, the text and the clear button then all show that no unit is chosen.
void Filtros::p_Servicio1() {
  const auto found = look_up_or_reset(session_.state._pathdatos, kTablaups, session_.state.settings._vmservicio,
                                      kAllServicio);
  // The menu has room for 40 characters of the name; the window shows it whole.
  menu_.set("ambito", 14, labelled("Unid.Productoras (UPS) :  ", found ? found->first_40 : std::string(kNone)),
            found.has_value());
  window_.txtUPS = named("", found);
  window_.cmdUPSBorrar = found.has_value();
  window_changed();
}

void Filtros::p_Servicio2() {
  session_.state.settings._vmservicio = kAllServicio;
  p_Servicio1();
}

// --- period ---

void Filtros::p_Periodo() {
  // Closing the dialog without a new period leaves the texts and folders as they are.
  if (dialogs_.open_period()) p_Periodo1();
}

// Brings everything that hangs on the period into line: the ethnic-group button, the period texts,
// the year's folder and the Temp folder. window_changed() comes last, after the paths are set and
// the folders exist.
void Filtros::p_Periodo1() {
  State& st = session_.state;
  const Settings& s = st.settings;
  // From 2018 on the ethnic-group choice is offered no more.
  window_.Command25 = start_year(s) <= kLastTabetniaYear;

  const PeriodText period = period_text(s._vmfechaini, s._vmfechafin);
  st._cperiodo = period.text;
  st.nom_mes = period.end_month;
  menu_.set("filtro", 1, labelled("Periodo :  ", st._cperiodo), false);
  window_.txtPeriodo = st._cperiodo;

  // The folder follows the start of the period only: one running from December 2016 to January
  // 2017 uses "2016".
  st._pathanno = files::resolve(st._pathraiz / fmt::format("{:04}", start_year(s)));
  if (!files::path_exists(st._pathanno)) files::make_folder(st._pathanno);
  const fs::path temp = files::resolve(st._pathraiz / "Temp");
  if (!files::path_exists(temp)) files::make_folder(temp);
  window_changed();
}

// --- age groups ---

void Filtros::p_Edad() {
  // The chooser reports no result and changes the settings itself, so the display is refreshed
  // however it was closed.
  dialogs_.open_age_groups();
  p_Edad1();
}

void Filtros::p_Edad1() {
  Settings& s = session_.state.settings;
  int set = 0;  // index into the names: "901" is 0
  if (s._vmgrupoetareo.size() == 3 && s._vmgrupoetareo.starts_with("90") && s._vmgrupoetareo[2] >= '1' &&
      s._vmgrupoetareo[2] <= '9') {
    // "904" gives '4' - '1' = 3, the fourth name. A code of any other shape leaves 0, the standard
    // set.
    set = s._vmgrupoetareo[2] - '1';
  }
  // A set without a name can't be shown, so "903" with an empty name becomes "901" in the settings
  // too. Writing "901" also repairs a malformed code.
  if (set == 0 || s._vmgrupoetareoN[set].empty()) {
    set = 0;
    s._vmgrupoetareo = "901";
  }
  // Read after the fallback, so the name shown belongs to the set now stored in _vmgrupoetareo.
  const std::string text = "Según " + s._vmgrupoetareoN[set];
  menu_.set("filtro", 3, labelled("Edad :  ", text), false);
  window_.txtEdad = text;
  window_changed();
}

// --- staff ---

void Filtros::show_personal(std::string text, bool button) {
  // The menu takes the text before the next line moves it away; swapping the two would leave the
  // menu and its comparison with kNone a moved-from string.
  menu_.set("filtro", 4, labelled("Personal :  ", text), text != kNone);
  window_.txtPersonal = std::move(text);
  window_.cmdPersonalBorrar = button;
  window_changed();
}

void Filtros::p_GrupoProfesional() {
  const std::string code = pick_code(Picker::hgrupoprofesional);
  if (code.empty()) return;
  Settings& s = session_.state.settings;
  s._vmgrupoprofesional = code;
  p_GrupoProfesional1();
  // A group chosen here stands for the whole group, so a single person or the "Solo MEDICOS"
  // choice made earlier is dropped.
  s._vmpersonal = kAllPersonal;
  s._vmgrupomedicos = false;
}

void Filtros::p_GrupoProfesional1() {
  const auto found = look_up_or_reset(session_.state._pathdatos, kProfesio,
                                      session_.state.settings._vmgrupoprofesional, kAllCode);
  show_personal(named("Grupo: ", found), found.has_value());
}

// Clears group, person and the "Solo MEDICOS" flag together, since all three share one text and
// one clear button. With the group at all, p_GrupoProfesional1 then shows kNone.
void Filtros::p_GrupoProfesional2() {
  Settings& s = session_.state.settings;
  s._vmgrupoprofesional = kAllCode;
  s._vmpersonal = kAllPersonal;
  s._vmgrupomedicos = false;
  p_GrupoProfesional1();
}

// No catalog is read: the choice is a flag, with group and person set to all and a fixed text
// shown. The clear button is on, as for a chosen group.
void Filtros::p_GrupoMedicos() {
  Settings& s = session_.state.settings;
  s._vmgrupoprofesional = kAllCode;
  s._vmpersonal = kAllPersonal;
  s._vmgrupomedicos = true;
  show_personal("Solo MEDICOS", true);
}

void Filtros::p_Personal() {
  const std::string code = pick_code(Picker::hpersonal);
  if (code.empty()) return;
  Settings& s = session_.state.settings;
  s._vmpersonal = code;
  p_Personal1();
  // Only the flag is dropped. The group isn't set to all, because p_Personal1 has just filled it
  // from the person's own record.
  s._vmgrupomedicos = false;
}

void Filtros::p_Personal1() {
  Settings& s = session_.state.settings;
  const auto found = look_up_or_reset(session_.state._pathdatos, kMstrpers, s._vmpersonal, kAllPersonal);
  // The group follows the person found, with cod_prof as stored, padding included. When no person
  // is found, the group keeps its value.
  if (found) s._vmgrupoprofesional = found->extra;
  show_personal(named("", found), found.has_value());
}

// --- financer ---

void Filtros::p_Financiador() {
  const std::string code = pick_code(Picker::hfinanciador);
  if (code.empty()) return;
  session_.state.settings._vmfinanciador = code;
  p_Financiador1();
}

void Filtros::p_Financiador1() {
  // A code missing from Financia.dbf is set back to kAllCode in the settings before anything is
  // shown.
  const auto found =
      look_up_or_reset(session_.state._pathdatos, kFinancia, session_.state.settings._vmfinanciador, kAllCode);
  std::string text = named("", found);
  // The menu is set first because the next line moves text into the window.
  menu_.set("filtro", 5, labelled("Financiador :  ", text), found.has_value());
  window_.txtFinanciador = std::move(text);
  window_.cmdFinanciadorBorrar = found.has_value();
  window_changed();
}

void Filtros::p_Financiador2() {
  session_.state.settings._vmfinanciador = kAllCode;
  p_Financiador1();
}

// --- ethnic group and ethnicity ---

void Filtros::show_etnia(std::string text, bool button) {
  // As in show_personal, the menu must read text before it is moved into the window.
  menu_.set("filtro", 6, labelled("Etnia :  ", text), text != kNone);
  window_.txtEtnia = std::move(text);
  window_.cmdEtniaBorrar = button;
  window_changed();
}

void Filtros::p_GrupoEtnico() {
  const std::string code = pick_code(Picker::hgrupoetnico);
  if (code.empty()) return;
  Settings& s = session_.state.settings;
  s._vmgrupoetnico = code;
  p_GrupoEtnico1();
  // Group and ethnicity exclude each other: choosing one sets the other to all, here and in
  // p_Etnia. That differs from the staff filter, where a person brings a group along.
  s._vmetnia = kAllCode;
}

void Filtros::p_GrupoEtnico1() {
  const auto found =
      look_up_or_reset(session_.state._pathdatos, kEtnias, session_.state.settings._vmgrupoetnico, kAllCode);
  show_etnia(named("Grupo: ", found), found.has_value());
}

// Both settings are cleared because they share one text and one clear button; the display step for
// the group then shows kNone for the two of them.
void Filtros::p_GrupoEtnico2() {
  Settings& s = session_.state.settings;
  s._vmgrupoetnico = kAllCode;
  s._vmetnia = kAllCode;
  p_GrupoEtnico1();
}

void Filtros::p_Etnia() {
  const std::string code = pick_code(Picker::hetnia);
  if (code.empty()) return;
  Settings& s = session_.state.settings;
  s._vmetnia = code;
  p_Etnia1();
  // Only a choice made in the picker clears the group. p_Etnia1 on its own leaves _vmgrupoetnico
  // alone.
  s._vmgrupoetnico = kAllCode;
}

void Filtros::p_Etnia1() {
  Settings& s = session_.state.settings;
  // Unlike the other catalogs, this file name is worked out from the settings at each call, so a
  // code may be found under one setting and be set back to kAllCode under another. Catalog holds
  // only views, so the string must live until the lookup returns.
  const std::string file = ethnicity_file(s);
  const auto found = look_up_or_reset(session_.state._pathdatos, {file, "cod_etni", "desc_etni"}, s._vmetnia, kAllCode);
  show_etnia(named("", found), found.has_value());
}

}  // namespace vok::talvero
