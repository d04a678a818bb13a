#pragma once
// What one run of quilmaro holds: the folder, period and state variables under the names
// every module reads, and what the main window `principal` shows of them. The Qt window
// only shows this state and calls the event operations of principal.h.
//
// Folder values are Windows-form texts ending with a backslash ("C:\vok_\"); they reach
// the host through the session's DriveMap.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/drive_map.h"
#include "platform/ui/user_interface.h"
#include "register/marker_journal.h"

namespace vok::quilmaro {

// One entry of ComboDisa: the text it shows and the code it stands for.
struct DisaEntry {
  std::string desc_disa;  // as stored in Final (CP1252)
  std::string cod_disa;
  bool operator==(const DisaEntry&) const = default;
};

// The enabled and shown states of principal's controls, and what its lists hold.
struct PrincipalControls {
  std::string txtRutaBase;
  bool contPeriodo_enabled = false;
  bool ComboAnio_enabled = true;
  bool ComboMes_enabled = true;
  bool btnPeriodo_enabled = true;
  bool contLocalizacion_enabled = false;
  bool ComboDisa_shown = false, ComboDisa_enabled = false;
  bool btnLocalizacion_shown = false, btnLocalizacion_enabled = false;
  std::string ComboAnio;  // the year list's chosen text; empty when none
  int ComboMes = 0;       // the month list's chosen position, 1 to 12; 0 when none
  std::vector<DisaEntry> ComboDisa_items;
  bool ComboDisa_loaded = false;  // loaded once Final exists, and never again
  std::string ComboDisa;          // the chosen code; empty when none
  std::string Caption;            // the window's caption
  std::string focus;              // the control that has the focus, by name
};

struct State {
  // Folders.
  std::string rutamatriz, rutaubigeo, rutaestablecimientos, rutadiagnosticos, rutacalidadmatriz, rutacalidad,
      rutaindicadores, rutaindicadoresmatriz, rutatemporal, rutaexportados, rutarevision, rutainformes, rutabase,
      rutavoktemp, lruta, rutacarpetaanios, rutalanzador;
  // Period and files.
  std::string valoranio, valormes, anio, indicemes = "0", nombrevok1, nombrevoka, rutaarchivovok1, rutaarchivovoka,
      rutaarchivovok1_original, rutaarchivovoka_original, valordisa;
  // Flags.
  bool bandindex = false;
  bool flagcobertura = true;
  bool banderadisa = false;
  bool banderatekar = false;
  std::optional<int> niveladmin;
  // The results window's scope choice: options 0 none, 1 all, 2 one particular, and the
  // chosen codes (empty when none). Created when the window opens, kept after it closes.
  int inddisa = 0, indred = 0, indmicrored = 0, indestab = 0;
  std::string valdisa, valred, valmicred, valestab;
  // The month's result folder the report step cuts (it reports any evaluated month).
  std::string rutacal;
  std::string form_lanzador = "F";
  // The 48 standard fields, joined by commas.
  std::string campos_estandar;
  // The folder made the default one (the process's working directory never changes).
  std::string default_folder;

  PrincipalControls principal;
};

// What every operation of quilmaro works with.
struct Session {
  Session(ui::UserInterface& user, files::DriveMap drive_map) : drives(std::move(drive_map)), ui(user) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  State state;
  files::DriveMap drives;
  ui::UserInterface& ui;
  std::string current_table;  // the table being worked on, for the error box; empty when none
  // The register tables this run has marked open, kept under the root once the run has it.
  reg::MarkerJournal markers;
  // Runs one step of a command under the program's error box, as the Program does its
  // commands; true when the step ran to its end. Unset, the step just runs and what it
  // throws goes to the caller.
  std::function<bool(std::string_view name, const std::function<void()>& work)> run_step;
};

}  // namespace vok::quilmaro
