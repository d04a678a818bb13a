#pragma once
// The results window `cobertura` as a model: its two modes, the hidden administrator
// switch, the scope controls with their enabled and shown states, the results period and
// "Ejecutar", which runs the report step. The Qt window shows controls() and calls the
// handlers; the driver and the tests call the same handlers.
//
// The options and codes of the scope choice live in the session's state (inddisa ...
// valestab): an option group shows its option, a combo the entry of its code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quilmaro/results/browser.h"
#include "quilmaro/results/write_back.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kModoAdministrador = "Has activado el modo administrador - TEKAR";
inline constexpr std::string_view kTituloAdministrador = "Control de Calidad - TEKAR";
inline constexpr std::string_view kCaptionAdministrador = "Reporte de cobertura - Administrador : TEKAR";
inline constexpr std::string_view kCaptionDisa = "Reporte de cobertura - ";
inline constexpr std::string_view kPeriodoIncorrecto = "Período de Evaluación de Calidad incorrecto. Proceda a verificar.";
inline constexpr std::string_view kTablaBloqueada = "Tabla de resultados bloqueada(Solo lectura)";

// One entry of a scope combo: the name it shows (UTF-8) and the code it yields.
struct ScopeEntry {
  std::string name;
  std::string code;
  bool operator==(const ScopeEntry&) const = default;
};

struct OptionGroup {
  bool shown = false;
  bool enabled = false;
  bool second_available = true;  // the second option ("... particular") can be chosen
};

struct ScopeCombo {
  std::vector<ScopeEntry> items;
  bool enabled = false;
};

// What the window's controls show besides the scope choice of the state.
struct CoberturaControls {
  std::string Caption;
  std::string lblTitulo;
  OptionGroup GrupoDiresa, GrupoRed, GrupoMicrored, GrupoEESS;
  ScopeCombo CmbDisa, CmbRed, CmbMicred, CmbEstab;
  std::string ComboAnioCobertura;  // the chosen year; empty for none
  int ComboMesCobertura = 0;       // the chosen month, 1 to 12; 0 for none
  bool period_enabled = true;      // both period combos and "Ejecutar"
};

// The window's scope levels, for the handlers that take one.
enum class ScopeLevel { Disa, Red, Microred, Establishment };

class Cobertura {
 public:
  // Opens the window in the mode the state holds (DISA mode with the DISA chosen in
  // principal's ComboDisa, or the administrator mode with its DISA list from Final.dbf).
  // Throws MissingFile for Final.dbf in the administrator mode.
  explicit Cobertura(Session& session);
  Cobertura(const Cobertura&) = delete;
  Cobertura& operator=(const Cobertura&) = delete;

  const CoberturaControls& controls() const { return c_; }
  // The result-table browser, shown once "Ejecutar" has run the report step.
  Browser& browser() { return browser_; }
  const Browser& browser() const { return browser_; }
  const State& state() const { return session_.state; }
  // The session the window works in, for the windows it opens.
  Session& session() { return session_; }
  bool administrator() const { return session_.state.banderatekar; }

  // The option groups' choice of option 1 or 2. False, changing nothing, when the group is
  // hidden or disabled or the option is not available.
  bool option_chosen(ScopeLevel level, int option);
  // An entry of a combo chosen by its code. False, changing nothing, when the combo is
  // disabled or lists no such code. Loading a list (Final2.dbf) may throw MissingFile.
  bool entry_chosen(ScopeLevel level, std::string_view code);

  // A key pressed in the window: the configured administrator key switches the mode.
  void key_pressed(int key_code);
  // The administrator switch: its message, titles, the scope controls reset, level 99.
  void switch_to_administrator();

  void ComboAnioCobertura_changed(std::string_view anio);  // "" for the separator line
  void ComboMesCobertura_changed(int mes);                 // 0 for the separator line
  // "Ejecutar": the period checked, then the report step and the browsing controls.
  void btnConfirmar();

  // "Guardar cambios": the rows changed in this window written back into the month
  // confirmed in the main window (write_back.h); the grid is left with no table. Nothing
  // happens while the button is disabled.
  WriteBackResult btnGuardar(const WriteBackHooks& hooks = {});

  // Closing: the four codes emptied, lista.dbf of Tablas Diagnosticos_servicios\ deleted.
  // Rows corrected and not saved are told: their corrections stay in the copies only.
  void close();

 private:
  void open_disa_mode();
  void open_administrator_mode();
  OptionGroup& group(ScopeLevel level);
  ScopeCombo& combo(ScopeLevel level);
  int& option(ScopeLevel level);
  std::string& code(ScopeLevel level);
  // The combo's choice cleared (with its code) and the combo disabled.
  void empty(ScopeLevel level);
  void reset(ScopeLevel level);  // the group's option back to 0
  void load(ScopeLevel level);   // the combo's list for the codes above it, nothing chosen
  void handle_option(ScopeLevel level, int option);
  void handle_entry(ScopeLevel level);

  Session& session_;
  CoberturaControls c_;
  Browser browser_;
};

// The distinct (name, code) pairs of Final2.dbf's level `level` below the given codes, in
// ascending code order. Throws MissingFile without Final2.dbf.
std::vector<ScopeEntry> scope_list(const Session& session, ScopeLevel level);

}  // namespace vok::quilmaro
