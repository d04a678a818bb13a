// quilmaro: the quality control of one month of the outpatient-care register.

#include <QApplication>
#include <QMessageBox>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/process.h"
#include "platform/ui/application_window.h"
#include "platform/ui/caption_room.h"
#include "platform/ui/exception_text.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_user_interface.h"
#include "platform/ui/spanish_dialogs.h"
#include "quilmaro/checks/stages.h"
#include "quilmaro/desktop/qt_frontend.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/localizacion.h"
#include "quilmaro/shell/program.h"
#include "register/launcher.h"

// The order of the locals matters: they are destroyed in reverse, and the later ones hold
// references to the earlier ones. The root lock comes near the top so that it is released after
// the program, the frontend and the session are gone.
int main(int argc, char** argv) {
  using namespace vok;
  QApplication app(argc, argv);
  ui::speak_spanish(app);
  ui::keep_captions_whole(app);

  files::DriveMap drives;
  // Held for the whole run: a second quilmaro would empty this one's scratch folders.
  std::optional<files::FolderLock> root_lock;
  std::string root;
  try {
    drives = files::DriveMap::load_default();
    root = drives.to_host(quilmaro::kRutamatriz).string();
    root_lock = quilmaro::take_root(root);
  } catch (const std::exception& e) {
    // The session and its user interface do not exist yet, so a failure to read the drives or take
    // the root is told with a plain message box.
    QMessageBox::critical(nullptr, QString(), QString::fromStdString(ui::shown_text(e)));
    return 1;
  }
  // An empty lock without an exception means the root is already in use, which is told as a
  // warning rather than an error.
  if (!root_lock) {
    QMessageBox::warning(nullptr, QString(), ui::to_qstring(quilmaro::root_in_use_text(root)));
    return 1;
  }

  files::PosixProcessStarter starter;
  reg::Launcher launcher(drives, starter);
  ui::ApplicationWindow window(quilmaro::principal_frame_options());
  ui::QtUserInterface user(&window, ui::to_qstring(quilmaro::kCaption));
  quilmaro::Session session(user, drives);
  quilmaro::QtFrontend frontend(window, session);
  const std::vector<quilmaro::PipelineStage> stages = quilmaro::pipeline_stages();
  // The folder is read from the session when the launcher is called, so a value set during the run
  // is the one used.
  quilmaro::Program program(session, frontend, [&] {
    const std::string& folder = session.state.rutalanzador;
    launcher.AbrirPrograma(folder + std::string(reg::kBrenvaleProgram), folder);
  });
  // The program needs the frontend to be constructed and the commands need the program, so they
  // are handed over here, after both exist and before run() starts.
  frontend.set_commands({
      [&program](std::string_view name, const std::function<void()>& work) { return program.run_command(name, work); },
      [&program] { program.salir(); },
      [&session, &frontend, &stages] { quilmaro::btnLocalizacion(session, frontend, stages); },
  });

  program.run({std::string(quilmaro::kRutamatriz), std::string(quilmaro::kRutabase)});
  // The window was declared before the session and would be destroyed after it, with principal
  // still inside.
  window.set_main_widget(nullptr);  // principal goes while the session still stands
  return program.aborted() ? 1 : 0;
}
