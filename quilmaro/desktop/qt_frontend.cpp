/*
 * Connects the session to the Qt windows: it builds the menu, opens the principal, results and
 * about windows, and offers the folder dialog. Menu entries and window buttons pass their work
 * through run, which uses the command runner when one is set and then refreshes the principal
 * window and the menu. Pictures and folders are named by Windows drive paths in the session and
 * translated to host paths through its drive table.
 */
#include "quilmaro/desktop/qt_frontend.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMenuBar>

#include "platform/files/file_error.h"
#include "platform/ui/qt_text.h"
#include "quilmaro/desktop/acerca.h"
#include "quilmaro/desktop/menu1.h"
#include "quilmaro/desktop/principal_window.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/menu1.h"

namespace vok::quilmaro {

// The width of 520 fits the 480 wide groups of PrincipalWindow with a margin of 20 on either side.
ui::ApplicationWindowOptions principal_frame_options() {
  ui::ApplicationWindowOptions o;
  o.caption = kCaption;
  o.width = 520;
  o.height = 270;
  o.background = QColor(165, 195, 239);
  return o;
}

QtFrontend::QtFrontend(ui::ApplicationWindow& window, Session& session) : window_(window), session_(session) {}

// The results window's model holds the session: it goes before the session does.
QtFrontend::~QtFrontend() { delete cobertura_; }

bool QtFrontend::run(std::string_view name, const std::function<void()>& work) {
  // Without a command runner the work is called directly and counts as done; an exception from it
  // then leaves this method before the refresh.
  const bool done = commands_.run ? commands_.run(name, work) : (work(), true);
  if (principal_) principal_->show_state();
  if (menu_) menu_->show_state();
  return done;
}

std::filesystem::path QtFrontend::picture(std::string_view name) const {
  // The folder name is appended as it stands, so rutamatriz must bring its own trailing backslash.
  return session_.drives.to_host(session_.state.rutamatriz + "imagenes\\" + std::string(name));
}

void QtFrontend::build_menu() {
  // Menu1 keeps pointers to the bar's entries, so it goes before the bar is cleared.
  menu_.reset();
  window_.menuBar()->clear();
  Menu1Actions actions;
  actions.salir = [this] { run("menu1", [this] { if (commands_.salir) commands_.salir(); }); };
  actions.refresh = [this] { run("menu1", [this] { refresh(session_); }); };
  actions.resultados = [this] { run("menu1", [this] { open_cobertura(); }); };
  actions.acerca = [this] { run("menu1", [this] { show_acerca(); }); };
  menu_ = std::make_unique<Menu1>(*window_.menuBar(), session_.state, std::move(actions));
}

std::optional<std::string> QtFrontend::choose_folder(std::string_view start) {
  QString from;
  try {
    from = ui::path_to_qstring(session_.drives.to_host(start));
  } catch (const files::FileError&) {
    // A drive that is not mapped: the dialog starts where it likes.
  }
  const QString chosen = QFileDialog::getExistingDirectory(&window_, QString(), from);
  // An empty result means the dialog was cancelled, and the caller gets no folder.
  if (chosen.isEmpty()) return std::nullopt;
  const std::filesystem::path host_folder(QFile::encodeName(chosen).toStdString());
  std::optional<std::string> windows = session_.drives.to_windows(host_folder);
  if (!windows) {
    // The program names its folders by drive; one outside every drive is kept out.
    session_.ui.message("La carpeta " + host_folder.string() + " no está en ninguna unidad del programa.",
                        "Ruta de Tablas VOK", ui::Icon::Exclamation, ui::Buttons::Ok);
    return std::nullopt;
  }
  if (windows->back() != '\\') windows->push_back('\\');
  return windows;
}

void QtFrontend::open_principal() {
  const auto button_run = [this](std::string_view name, const std::function<void()>& work) { return run(name, work); };
  const auto on_ok = [this] {
    if (commands_.on_ok) commands_.on_ok();
  };
  // The frontend passes itself as the window's desktop, and run as its command runner, so it must
  // outlive the window.
  principal_ = new PrincipalWindow(session_, *this, button_run, on_ok, picture("pantalla inicial.png"));
  window_.set_main_widget(principal_);
  window_.setWindowTitle(ui::to_qstring(kCaption));
  window_.setWindowIcon(QIcon(ui::path_to_qstring(picture("imagen_ok 32.ico"))));
  window_.show();
  principal_->show_state();
}

void QtFrontend::open_cobertura() {
  // A closed window is only waiting to be deleted.
  if (cobertura_ && cobertura_->isVisible()) {
    // Qt counts a minimised window as visible, so it is restored here before being raised.
    cobertura_->showNormal();
    cobertura_->raise();
    cobertura_->activateWindow();
    return;
  }
  auto model = std::make_unique<Cobertura>(session_);
  const auto command_run = [this](std::string_view name, const std::function<void()>& work) { return run(name, work); };
  cobertura_ = new CoberturaWindow(std::move(model), command_run, picture("pantalla cobertura.png"),
                                   picture("imagen_ok 32.ico"), &window_);
  cobertura_->show();
}

void QtFrontend::show_acerca() {
  acerca_ = new Acerca(picture("acerca de.png"), picture("imagen_ok 32.ico"), &window_);
  acerca_->show();
}

void QtFrontend::set_shutdown_hook(std::function<void()> hook) {
  window_.set_close_action(std::move(hook));
}

void QtFrontend::run_event_loop() { QApplication::exec(); }

void QtFrontend::end_event_loop() { QCoreApplication::quit(); }

}  // namespace vok::quilmaro
