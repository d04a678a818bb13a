#pragma once
// The program talvero from start to end: the start order, the event loop and `Finaliza`.

#include <filesystem>
#include <functional>
#include <string_view>

#include "register/launcher.h"
#include "talvero/filters/show_procedures.h"
#include "talvero/shell/caption.h"
#include "talvero/shell/command_runner.h"
#include "talvero/shell/frontend.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr int kApplicationWidth = 800;
inline constexpr int kApplicationHeight = 614;
inline constexpr Rgb kApplicationBackground{165, 195, 239};
inline constexpr std::string_view kApplicationIcon = "VOK.ICO";

// The catalogs' index files in Datos\; when one is missing the start opens the rebuild dialog.
inline constexpr std::string_view kStartIndexFiles[] = {"dpto.idx", "bypass.idx", "mstrpers.idx"};

// Keeps the session's marker journal in the program folder and closes again what a killed
// run left marked open there, telling each table in the status window.
void resume_marker_journal(Session& session);

class Program {
 public:
  // Every argument must outlive the Program. `launcher` starts brenvale at the end.
  Program(Session& session, Frontend& frontend, ShowProcedures& shows, reg::Launcher& launcher);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The start program: `start_folder` (the folder the program starts in, absolute) becomes
  // _pathraiz, with _pathdatos its "Datos" folder; the state starts fresh. Then, each step
  // under the error box (module "talvero", Inicializa under "Inicializa"): hide the
  // application window, show acerca, build the menu, open the main window, Inicializa, show
  // the application window with its look, install the shutdown hook (it runs Finaliza), open
  // the catalog-rebuild dialog when an index file of kStartIndexFiles is missing from Datos\,
  // and run the event loop. Returns when the loop ends; at once, without the loop, when the
  // user chose Abort in a start step.
  void run(const std::filesystem::path& start_folder);

  // The exit steps: removes the shutdown hook, sets the sector to "0", saves talvero.mem
  // (under the error box, module "Finaliza"; after Ignore the other steps still run), ends
  // the event loop, and starts brenvale when form_lanzador is "F", which then becomes "T".
  // Safe to call again: a second call saves the same values again and starts nothing. Does
  // nothing once the user chose Abort. Menu "Salir", the main window's destruction and the
  // shutdown hook call it.
  void Finaliza();

  // Runs a menu command or button's work under the error box (CommandRunner::run).
  bool run_command(std::string_view name, const std::function<void()>& work) { return runner_.run(name, work); }

  // The look the start gives the application window.
  ApplicationWindowLook application_window_look() const;

 private:
  void open_catalog_rebuild_when_an_index_is_missing();

  Session& session_;
  Frontend& frontend_;
  ShowProcedures& shows_;
  reg::Launcher& launcher_;
  CommandRunner runner_;
};

}  // namespace vok::talvero
