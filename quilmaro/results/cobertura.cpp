/*
 * Keeps the coverage window as a model: user choices arrive as calls, and the results go into the
 * controls c_ and the session's state. A choice passes option_chosen or entry_chosen, which refuse
 * what the controls do not offer, and then handle_option or handle_entry adjusts the levels below.
 * Lists come from Final2.dbf, filtered by the codes chosen above. Confirming the period locks it,
 * runs the report and shows the browser; saving reuses that period, and close() drops the codes
 * and unsaved corrections.
 */
#include "quilmaro/results/cobertura.h"

#include <fmt/format.h>

#include <map>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "quilmaro/results/reporte.h"
#include "quilmaro/shell/ajustes.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/principal.h"

namespace vok::quilmaro {
namespace {

using L = ScopeLevel;

constexpr L kBelowDisa[] = {L::Red, L::Microred, L::Establishment};

std::vector<ScopeEntry> disa_list(const Session& session) {
  std::vector<ScopeEntry> out;
  for (const DisaEntry& e : disa_entries(session))
    out.push_back({dbf::to_utf8(dbf::trim_right(e.desc_disa), dbf::Codepage::CP1252), e.cod_disa});
  return out;
}

}  // namespace

// The level's number is also the count of levels above it: for Microred depth is 2, so cod_disa
// and cod_red are checked against valdisa and valred while desc_micro and cod_mic are collected.
// The codes above must be set before the call, and ScopeLevel, levels and chosen must keep the
// same order.
std::vector<ScopeEntry> scope_list(const Session& session, ScopeLevel level) {
  const State& s = session.state;
  require_file(session, s.rutaestablecimientos, "Final2.dbf");
  const dbf::Table final2 =
      dbf::Table::open(host(session, s.rutaestablecimientos + "Final2.dbf"), dbf::Access::ReadOnly);
  struct Level {
    std::string_view name, code;
  };
  const Level levels[] = {{"desc_disa", "cod_disa"}, {"desc_red", "cod_red"}, {"desc_micro", "cod_mic"},
                          {"desc_estab", "cod_estab"}};
  const std::string_view chosen[] = {s.valdisa, s.valred, s.valmicred};
  const size_t depth = static_cast<size_t>(level);
  std::vector<dbf::Field> above;
  for (size_t i = 0; i < depth; ++i) above.push_back(final2.field(levels[i].code));
  const dbf::Field name = final2.field(levels[depth].name), code = final2.field(levels[depth].code);
  // Serves as a sorted set; the bool is not read. Keys keep the table's own bytes until after the
  // scan, so sorting goes by the raw code. A code stored with two different names gives two
  // entries.
  std::map<std::pair<std::string, std::string>, bool> pairs;  // (code, name), ascending code
  final2.scan([&](const dbf::Row& row) {
    for (size_t i = 0; i < depth; ++i)
      if (!dbf::equal_to_shorter(row.text(above[i]), chosen[i])) return;
    pairs.try_emplace({std::string(dbf::trim_right(row.text(code))), std::string(dbf::trim_right(row.text(name)))});
  });
  std::vector<ScopeEntry> out;
  for (const auto& [pair, _] : pairs) out.push_back({dbf::to_utf8(pair.second, final2.codepage()), pair.first});
  return out;
}

Cobertura::Cobertura(Session& session) : session_(session), browser_(session) {
  State& s = session_.state;
  // The session may still hold a choice from earlier, so it is cleared before either mode fills in
  // its own.
  s.inddisa = s.indred = s.indmicrored = s.indestab = 0;
  s.valdisa.clear(), s.valred.clear(), s.valmicred.clear(), s.valestab.clear();
  if (s.banderatekar) {
    open_administrator_mode();
  } else {
    open_disa_mode();
  }
}

void Cobertura::open_disa_mode() {
  State& s = session_.state;
  // GrupoDiresa stays hidden in this mode, so option_chosen refuses that level and the code set
  // here is the one scope_list filters by.
  s.valdisa = s.principal.ComboDisa;
  std::string name;
  for (const DisaEntry& e : s.principal.ComboDisa_items)
    if (e.cod_disa == s.valdisa) name = dbf::to_utf8(dbf::trim(e.desc_disa), dbf::Codepage::CP1252);
  c_.CmbDisa.items = {{name, s.valdisa}};
  for (const L level : kBelowDisa) group(level).shown = true;
  c_.GrupoRed.enabled = true;
  c_.Caption = std::string(kCaptionDisa) + name;
  c_.lblTitulo = name;
}

void Cobertura::open_administrator_mode() {
  State& s = session_.state;
  c_.Caption = kCaptionAdministrador;
  c_.lblTitulo = kTituloAdministrador;
  c_.GrupoDiresa.shown = c_.GrupoDiresa.enabled = true;
  // Set directly and not through handle_option, so GrupoRed is shown but stays disabled until a
  // DISA option is chosen.
  s.inddisa = 1;
  c_.CmbDisa.items = disa_list(session_);
  for (const L level : kBelowDisa) group(level).shown = true;
}

// Establishment leaves the switch for the last return, so each path yields a reference; combo,
// option and code work the same way. Writes through option and code land in the session's state.
OptionGroup& Cobertura::group(ScopeLevel level) {
  switch (level) {
    case L::Disa: return c_.GrupoDiresa;
    case L::Red: return c_.GrupoRed;
    case L::Microred: return c_.GrupoMicrored;
    case L::Establishment: break;
  }
  return c_.GrupoEESS;
}

ScopeCombo& Cobertura::combo(ScopeLevel level) {
  switch (level) {
    case L::Disa: return c_.CmbDisa;
    case L::Red: return c_.CmbRed;
    case L::Microred: return c_.CmbMicred;
    case L::Establishment: break;
  }
  return c_.CmbEstab;
}

int& Cobertura::option(ScopeLevel level) {
  State& s = session_.state;
  switch (level) {
    case L::Disa: return s.inddisa;
    case L::Red: return s.indred;
    case L::Microred: return s.indmicrored;
    case L::Establishment: break;
  }
  return s.indestab;
}

std::string& Cobertura::code(ScopeLevel level) {
  State& s = session_.state;
  switch (level) {
    case L::Disa: return s.valdisa;
    case L::Red: return s.valred;
    case L::Microred: return s.valmicred;
    case L::Establishment: break;
  }
  return s.valestab;
}

// The items stay in the combo. In administrator mode, choosing option 1 and then 2 at Red
// therefore shows the list loaded earlier, without reading Final2.dbf again.
void Cobertura::empty(ScopeLevel level) {
  code(level).clear();
  combo(level).enabled = false;
}

void Cobertura::reset(ScopeLevel level) { option(level) = 0; }

// If scope_list throws, the old list and code are still in place. Enabling the combo is left to
// the caller.
void Cobertura::load(ScopeLevel level) {
  combo(level).items = scope_list(session_, level);
  code(level).clear();
}

bool Cobertura::option_chosen(ScopeLevel level, int value) {
  const OptionGroup& g = group(level);
  if (!g.shown || !g.enabled || (value != 1 && value != 2) || (value == 2 && !g.second_available)) return false;
  option(level) = value;
  handle_option(level, value);
  return true;
}

bool Cobertura::entry_chosen(ScopeLevel level, std::string_view chosen) {
  const ScopeCombo& box = combo(level);
  if (!box.enabled) return false;
  const auto listed = [&](const ScopeEntry& e) { return e.code == chosen; };
  if (std::none_of(box.items.begin(), box.items.end(), listed)) return false;
  code(level) = std::string(chosen);
  handle_entry(level);
  return true;
}

// Option 1 takes the whole level: its code is emptied, and the next level down offers just its own
// option 1. Option 2 asks for one entry, so the combo is enabled; at Red and Microred the next
// group is disabled until an entry is chosen. In administrator mode the list was loaded when the
// entry above was chosen. In DISA mode it is loaded here, and load() also drops the code chosen
// before.
void Cobertura::handle_option(ScopeLevel level, int value) {
  const bool admin = administrator();
  switch (level) {
    case L::Disa:
      if (value == 1) {
        empty(L::Disa);
        for (const L below : kBelowDisa) {
          empty(below);
          reset(below);
          group(below).second_available = false;  // below all DISAs only the first options
        }
        c_.GrupoRed.enabled = true;
        c_.GrupoMicrored.enabled = c_.GrupoEESS.enabled = false;
      } else {
        c_.CmbDisa.enabled = true;
        c_.GrupoRed.second_available = true;
      }
      break;
    case L::Red:
      if (value == 1) {
        empty(L::Red), empty(L::Microred), empty(L::Establishment);
        reset(L::Microred), reset(L::Establishment);
        c_.GrupoMicrored.enabled = true;
        c_.GrupoMicrored.second_available = false;
        c_.GrupoEESS.enabled = false;
        if (!admin) c_.GrupoEESS.second_available = false;
      } else {
        c_.CmbRed.enabled = true;
        c_.GrupoMicrored.enabled = false;
        c_.GrupoMicrored.second_available = true;
        if (!admin) load(L::Red);
      }
      break;
    case L::Microred:
      if (value == 1) {
        empty(L::Microred), empty(L::Establishment);
        reset(L::Establishment);
        c_.GrupoEESS.enabled = true;
        c_.GrupoEESS.second_available = false;
      } else {
        c_.CmbMicred.enabled = true;
        c_.GrupoEESS.enabled = false;
        c_.GrupoEESS.second_available = true;
        if (admin) {
          reset(L::Establishment);
        } else {
          load(L::Microred);
        }
      }
      break;
    case L::Establishment:
      if (value == 1) {
        empty(L::Establishment);
      } else {
        c_.CmbEstab.enabled = true;
        if (!admin) load(L::Establishment);
      }
      break;
  }
}

void Cobertura::handle_entry(ScopeLevel level) {
  const bool admin = administrator();
  // The levels below the chosen one start again; the next one down becomes choosable.
  const auto below_again = [&](std::initializer_list<L> below) {
    for (const L l : below) {
      empty(l);
      reset(l);
      group(l).enabled = false;
    }
    // Must follow the loop, which has just disabled this group. Choosing a Red empties and
    // disables Microred and Establishment, then opens the Microred group alone. The list may not
    // be empty, as its first element is read.
    group(*below.begin()).enabled = true;
  };
  switch (level) {
    case L::Disa:
      below_again({L::Red, L::Microred, L::Establishment});
      load(L::Red);
      break;
    case L::Red:
      below_again({L::Microred, L::Establishment});
      // In DISA mode the list waits for option 2 of the next level, where handle_option loads it
      // using the code just stored.
      if (admin) load(L::Microred);
      break;
    case L::Microred:
      below_again({L::Establishment});
      if (admin) load(L::Establishment);
      break;
    case L::Establishment: break;
  }
}

void Cobertura::key_pressed(int key_code) {
  const std::optional<int> key = admin_key_code(session_);
  if (key && *key == key_code) switch_to_administrator();
}

void Cobertura::switch_to_administrator() {
  State& s = session_.state;
  session_.ui.message(kModoAdministrador, "Modo Administrador - TEKAR", ui::Icon::Exclamation, ui::Buttons::Ok);
  c_.lblTitulo = kTituloAdministrador;
  c_.Caption = kCaptionAdministrador;
  c_.GrupoDiresa.shown = c_.GrupoDiresa.enabled = true;
  // Zero leaves no DISA option chosen, unlike opening in this mode, which starts at 1. The groups
  // below stay disabled until one is picked.
  s.inddisa = 0;
  empty(L::Disa);
  for (const L level : kBelowDisa) {
    empty(level);
    group(level).shown = true;
    group(level).enabled = false;
  }
  c_.CmbDisa.items = disa_list(session_);
  s.niveladmin = 99;
  // administrator() reads this flag, so from here on the handlers take their administrator
  // branches.
  s.banderatekar = true;
  s.banderadisa = false;
}

void Cobertura::ComboAnioCobertura_changed(std::string_view anio) {
  if (c_.period_enabled) c_.ComboAnioCobertura = std::string(anio);
}

void Cobertura::ComboMesCobertura_changed(int mes) {
  if (c_.period_enabled) c_.ComboMesCobertura = mes >= 1 && mes <= 12 ? mes : 0;
}

void Cobertura::btnConfirmar() {
  if (!c_.period_enabled) return;
  State& s = session_.state;
  const bool chosen = std::find(kAnios.begin(), kAnios.end(), c_.ComboAnioCobertura) != kAnios.end() &&
                      c_.ComboMesCobertura >= 1;
  const auto empty_period = [&] {
    c_.ComboAnioCobertura.clear();
    c_.ComboMesCobertura = 0;
  };
  if (!chosen) return empty_period();
  // Months count from 1 and kMeses from 0: month 3 takes kMeses.at(2), with the year directly
  // after it. The check above keeps the index from going below 0.
  const std::string folder = s.rutacalidadmatriz + std::string(kMeses.at(static_cast<size_t>(c_.ComboMesCobertura - 1))) +
                             c_.ComboAnioCobertura + "\\";
  std::error_code ec;
  // With an error code this call does not throw; a folder that cannot be examined counts as
  // missing, and the period is emptied.
  if (!std::filesystem::is_directory(host(session_, folder), ec)) {
    session_.ui.message(kPeriodoIncorrecto, "Error en Ingreso del Período", ui::Icon::Stop, ui::Buttons::Ok);
    return empty_period();
  }
  // Nothing in this class sets it back, so year and month stay fixed for btnGuardar, and a second
  // press returns at the top.
  c_.period_enabled = false;
  btnReporte(session_, c_.Caption, c_.ComboAnioCobertura, c_.ComboMesCobertura);
  browser_.show();
}

WriteBackResult Cobertura::btnGuardar(const WriteBackHooks& hooks) {
  if (!browser_.controls().btnGuardar.enabled) return {};
  const WriteBackResult result =
      write_back(session_, browser_.corrections(), c_.Caption, c_.ComboAnioCobertura, c_.ComboMesCobertura, hooks);
  // A refused period leaves the grid and its corrections as they are.
  if (!result.refused_period) browser_.grid_closed();
  return result;
}

void Cobertura::close() {
  State& s = session_.state;
  // Counted before clear() below, which would leave nothing to report. The message offers Ok
  // alone, so closing goes on regardless.
  if (const size_t unsaved = browser_.corrections().changed_rows().size(); unsaved > 0)
    session_.ui.message(fmt::format("{} filas corregidas no se guardaron en el registro: sus correcciones quedan solo "
                                    "en las tablas de resultados.",
                                    unsaved),
                        kRevisionTitle, ui::Icon::Exclamation, ui::Buttons::Ok);
  browser_.corrections().clear();
  s.valdisa.clear(), s.valred.clear(), s.valmicred.clear(), s.valestab.clear();
  files::remove_file(host(session_, s.rutadiagnosticos + "lista.dbf"));
}

}  // namespace vok::quilmaro
