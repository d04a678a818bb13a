#include "talvero/shell/program.h"

#include <clocale>
#include <utility>

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "talvero/shell/inicializa.h"
#include "talvero/shell/settings_file.h"

namespace vok::talvero {
namespace {

// The rules every part relies on. Exact comparison, hidden deleted rows, shared opening and
// full table paths are how the table layers work already; only the decimal point is the
// process's to set, since the toolkit takes the user's locale.
void apply_environment_rules() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace

void resume_marker_journal(Session& session) {
  session.markers.resume_in(session.state._pathraiz, [&](const std::string& text) { session.ui.status_wait(text, 3); });
}

Program::Program(Session& session, Frontend& frontend, ShowProcedures& shows, reg::Launcher& launcher)
    : session_(session), frontend_(frontend), shows_(shows), launcher_(launcher), runner_(session, frontend) {}

ApplicationWindowLook Program::application_window_look() const {
  return {std::string(kApplicationCaption), kApplicationWidth, kApplicationHeight, kApplicationBackground,
          files::resolve(session_.state._pathraiz / kApplicationIcon)};
}

void Program::open_catalog_rebuild_when_an_index_is_missing() {
  for (const std::string_view name : kStartIndexFiles) {
    if (!files::path_exists(session_.state._pathdatos / name)) {
      frontend_.open_catalog_rebuild();
      return;
    }
  }
}

void Program::run(const std::filesystem::path& start_folder) {
  apply_environment_rules();
  session_.state = State{};
  session_.state._pathraiz = start_folder;
  session_.state._pathdatos = start_folder / "Datos";

  // From here on every unexpected error goes to the error box; Ignore goes on with the next step.
  const std::pair<std::string_view, std::function<void()>> steps[] = {
      {"talvero", [this] { frontend_.hide_application_window(); }},
      {"talvero", [this] { frontend_.show_acerca(); }},
      {"talvero", [this] { frontend_.build_menu(); }},
      {"talvero", [this] { frontend_.open_main_window(); }},
      {"talvero", [this] { resume_marker_journal(session_); }},
      {"Inicializa", [this] { Inicializa(session_.state, shows_, current_year()); }},
      {"talvero", [this] { frontend_.show_application_window(application_window_look()); }},
      {"talvero", [this] { frontend_.set_shutdown_hook([this] { Finaliza(); }); }},
      {"talvero", [this] { open_catalog_rebuild_when_an_index_is_missing(); }},
  };
  for (const auto& [module, step] : steps) {
    runner_.run(module, step);
    if (runner_.aborted()) return;
  }
  frontend_.run_event_loop();
}

void Program::Finaliza() {
  if (runner_.aborted()) return;
  frontend_.set_shutdown_hook({});  // the exit can't start itself again
  State& state = session_.state;
  state.settings._vmambitoeess = "0";
  runner_.run("Finaliza", [&] { save_settings(state._pathraiz / kSettingsFileName, state.settings); });
  if (runner_.aborted()) return;
  frontend_.end_event_loop();
  if (state.form_lanzador == "F") launcher_.abrir_brenvale();
  state.form_lanzador = "T";
}

}  // namespace vok::talvero
