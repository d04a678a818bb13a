// talvero: the report generator of the outpatient-care register.

#include <QApplication>
#include <QMessageBox>

#include <filesystem>
#include <optional>

#include "platform/files/file_error.h"
#include "platform/ui/caption_room.h"
#include "platform/ui/exception_text.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_user_interface.h"
#include "platform/ui/spanish_dialogs.h"
#include "register/launcher.h"
#include "talvero/desktop/qt_filter_dialogs.h"
#include "talvero/desktop/qt_frontend.h"
#include "talvero/filters/filtros.h"
#include "talvero/import/equivalence/equivale2013.h"
#include "talvero/menu/command_registry.h"
#include "talvero/menu/filter_commands.h"
#include "talvero/reports/report_commands.h"
#include "talvero/shell/program.h"
#include "talvero/shell/program_folder.h"

// Builds the parts of the program as locals, where later ones take references to earlier ones, so
// the order of declaration is also the order of lifetimes: at the end the parts go in reverse, and
// the folder lock outlasts the session and windows. Returns 1 when the program folder can't be
// opened or is in use, and 0 after a normal run.
int main(int argc, char** argv) {
  using namespace vok;
  // Qt needs the application object before any widget, including the message boxes for a failed
  // start.
  QApplication app(argc, argv);
  ui::speak_spanish(app);
  ui::keep_captions_whole(app);
  const std::filesystem::path start_folder = std::filesystem::current_path();

  files::DriveMap drives;
  // Held for the whole run: a second program in the same folder would write its tables too.
  std::optional<files::FolderLock> folder_lock;
  // A start can fail in two ways: an exception from the drive map or the folder is shown as an
  // error, while an empty lock means that the folder is in use and gives a warning. The boxes have
  // no parent because no window exists yet.
  try {
    drives = files::DriveMap::load_default();
    folder_lock = talvero::open_program_folder(start_folder);
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString(), QString::fromStdString(ui::shown_text(e)));
    return 1;
  }
  if (!folder_lock) {
    QMessageBox::warning(nullptr, QString(), QString::fromStdString(talvero::folder_in_use_text(start_folder)));
    return 1;
  }

  files::PosixProcessStarter starter;
  reg::Launcher launcher(drives, starter);
  ui::ApplicationWindow window(talvero::window_options(talvero::ApplicationWindowLook{
      std::string(talvero::kApplicationCaption), talvero::kApplicationWidth, talvero::kApplicationHeight,
      talvero::kApplicationBackground, start_folder / std::string(talvero::kApplicationIcon)}));
  ui::QtUserInterface user(&window, ui::to_qstring(talvero::kApplicationCaption));
  talvero::Session session(user, drives);
  talvero::menu::CommandRegistry commands;
  talvero::QtFrontend frontend(window, session, start_folder / "acerca de.png");
  talvero::QtFilterDialogs dialogs(session, &window);
  talvero::Filtros filtros(session, dialogs);
  frontend.show_filters(filtros);
  talvero::Program program(session, frontend, filtros, launcher);
  // The callback holds a reference to `program`, which is destroyed before `window`. The main
  // window must therefore be gone before this function returns, which the set_main_widget(nullptr)
  // at the end sees to.
  frontend.on_main_window_destroyed([&program] { program.Finaliza(); });
  frontend.run_commands_through(
      [&program](std::string_view name, const std::function<void()>& work) { return program.run_command(name, work); });

  // What the menu can run; an entry whose command is missing here stays disabled.
  talvero::menu::add_scope_and_filter_commands(commands, filtros);
  // These lambdas take no parameter, so they are registered as plain work, and the registry
  // refuses any argument given to them.
  commands.add("Finaliza", [&program] { program.Finaliza(); });
  commands.add("reindexa", [&frontend] { frontend.open_catalog_rebuild(); });
  commands.add("importar", [&frontend] { frontend.open_import(); });
  commands.add("ccalidad", [&frontend] { frontend.open_ccalidad(); });
  commands.add("especifico", [&frontend] { frontend.open_especifico(); });
  commands.add("proc_inmuni", [&frontend] { frontend.open_proc_inmuni(); });
  commands.add("equivale2013", [&session] { talvero::equivale2013(session); });
  commands.add("acerca", [&frontend] { frontend.show_acerca(); });
  talvero::add_report_commands(commands, session);
  // Comes after the last add() and before the run, so the frontend receives the full set of
  // commands.
  frontend.set_commands(commands);

  program.run(start_folder);
  window.set_main_widget(nullptr);  // the main window goes while the program still stands
  return 0;
}
