/*
 * Builds the desktop's windows and links their controls to the program's procedures. Work started
 * from the menu, the board or a dialog goes through run_command_, which begins as the frontend's
 * own runner and can be replaced later. The commands and filters are optional pointers, read when
 * the menu or the main window is built, so they must be set before those calls to have an effect.
 * Modeless dialogs are parented to the application window and delete themselves on closing.
 */
#include "talvero/desktop/qt_frontend.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

#include "platform/ui/qt_text.h"
#include "platform/ui/splash_box.h"
#include "talvero/desktop/ccalidad_dialog.h"
#include "talvero/desktop/importar_dialog.h"
#include "talvero/desktop/single_code_dialog.h"
#include "talvero/desktop/main_window.h"
#include "talvero/desktop/proc_inmuni_dialog.h"
#include "talvero/desktop/menu_bar.h"
#include "talvero/desktop/reindexa_dialog.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/menu/vok_menu.h"

namespace vok::talvero {

ui::ApplicationWindowOptions window_options(const ApplicationWindowLook& look) {
  ui::ApplicationWindowOptions o;
  o.caption = look.caption;
  o.width = look.width;
  o.height = look.height;
  o.background = QColor(look.background.red, look.background.green, look.background.blue);
  o.icon_file = look.icon;
  o.status_bar = true;
  return o;
}

QtFrontend::QtFrontend(ui::ApplicationWindow& window, Session& session, std::filesystem::path acerca_picture,
                       std::chrono::milliseconds acerca_time)
    : window_(window),
      session_(session),
      own_runner_(session, *this),
      run_command_([this](std::string_view name, const std::function<void()>& work) {
        return own_runner_.run(name, work);
      }),
      acerca_picture_(std::move(acerca_picture)),
      acerca_time_(acerca_time) {}

// Defined here because the header only declares MenuBar, and the unique_ptr needs the complete
// type to delete it.
QtFrontend::~QtFrontend() = default;

void QtFrontend::hide_application_window() { window_.hide(); }

void QtFrontend::show_acerca() {
  ui::SplashBox box({"Acerca del sistema...", acerca_picture_, acerca_time_});
  box.exec();
}

void QtFrontend::build_menu() {
  QMenuBar* bar = window_.menuBar();
  // The previous MenuBar goes before another is built on the same QMenuBar. Without commands the
  // function ends here and menu_bar() returns null.
  menu_bar_.reset();
  if (commands_ == nullptr) return;
  // Looked up at each run: run_commands_through() may come after the menu is built.
  const auto run = [this](std::string_view name, const std::function<void()>& work) {
    return run_command_(name, work);
  };
  menu_bar_ = std::make_unique<MenuBar>(*bar, menu::vok_menu(), *commands_, session_.prompts, run);
}

void QtFrontend::open_main_window() {
  QWidget* main_window = nullptr;
  if (filtros_ != nullptr) {
    const auto run = [this](std::string_view name, const std::function<void()>& work) {
      return run_command_(name, work);
    };
    auto* board = new MainWindow(session_.board, *filtros_, run, session_.state._pathraiz / "vok.png");
    // The callback holds a bare pointer to the board, so it must not outlive it; the destroyed
    // handler below removes it.
    filtros_->on_window_change([board] { board->refresh(); });
    main_window = board;
  } else {
    main_window = new QWidget;
  }
  QObject::connect(main_window, &QObject::destroyed, [this] {
    // Dropped before the hook runs, so a window change that the hook causes cannot refresh the
    // deleted board.
    if (filtros_ != nullptr) filtros_->on_window_change({});
    if (main_window_destroyed_) main_window_destroyed_();
  });
  window_.set_main_widget(main_window);
}

void QtFrontend::show_application_window(const ApplicationWindowLook& look) {
  window_.setWindowTitle(ui::to_qstring(look.caption));
  // Sets the minimum and the maximum size alike, so the user cannot resize the window.
  window_.setFixedSize(look.width, look.height);
  window_.setWindowIcon(QIcon(ui::path_to_qstring(look.icon)));
  window_.show();
  window_.statusBar()->show();
}

void QtFrontend::set_shutdown_hook(std::function<void()> hook) {
  window_.set_close_action(std::move(hook));
}

void QtFrontend::open_catalog_rebuild() {
  // Runs only on the click, long after this function has returned, hence the capture of the
  // frontend itself and not of locals.
  const auto iniciar = [this] { run_command_("reindexvok", [this] { reindexvok(session_); }); };
  auto* dialog = new ReindexaDialog(session_.state.settings, session_.drives, iniciar, &window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

// The template can stay in this source file because it is instantiated only by the four functions
// below. A dialog type fits if its constructor takes the session, the starter and a parent.
template <typename Dialog>
void QtFrontend::show_command_dialog() {
  const auto start = [this](std::string_view name, const std::function<void()>& work) { run_command_(name, work); };
  auto* dialog = new Dialog(session_, start, &window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

void QtFrontend::open_import() { show_command_dialog<ImportarDialog>(); }

void QtFrontend::open_ccalidad() { show_command_dialog<CcalidadDialog>(); }

void QtFrontend::open_especifico() { show_command_dialog<EspecificoDialog>(); }

void QtFrontend::open_proc_inmuni() { show_command_dialog<ProcInmuniDialog>(); }

void QtFrontend::run_event_loop() { QApplication::exec(); }

void QtFrontend::end_event_loop() { QCoreApplication::quit(); }

}  // namespace vok::talvero
