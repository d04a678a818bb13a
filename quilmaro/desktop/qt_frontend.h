#pragma once
// The desktop of quilmaro on Qt: principal as the program's only frame, its menu bar
// menu1, the about box, the results window and the event loop, behind the Frontend the program talks to.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>

#include "platform/ui/application_window.h"
#include "quilmaro/desktop/acerca.h"
#include "quilmaro/desktop/cobertura_window.h"
#include "quilmaro/desktop/menu1.h"
#include "quilmaro/desktop/principal_window.h"
#include "quilmaro/shell/program.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The frame principal's controls lie in: its size with the menu bar, its colour where the
// picture does not reach. Caption and icon come with open_principal().
ui::ApplicationWindowOptions principal_frame_options();

// What the windows' commands call; each may be left empty until the program exists.
struct DesktopCommands {
  // Runs a command's work under the error box (Program::run_command).
  std::function<bool(std::string_view name, const std::function<void()>& work)> run;
  std::function<void()> salir;  // menu "Salir" (Program::salir)
  std::function<void()> on_ok;  // "OK": the DISA check and the pipeline
};

class QtFrontend final : public Frontend {
 public:
  // `window` is principal's frame, `session` the run's; both must outlive the frontend.
  QtFrontend(ui::ApplicationWindow& window, Session& session);
  ~QtFrontend() override;

  // The commands the windows run; set before open_principal() and build_menu().
  void set_commands(DesktopCommands commands) { commands_ = std::move(commands); }

  // The frame is principal itself: there is no other to hide.
  void hide_application_window() override {}
  void build_menu() override;
  std::optional<std::string> choose_folder(std::string_view start) override;
  // Puts principal's controls into the frame with its caption, picture and icon from the
  // root's imagenes\, and shows it.
  void open_principal() override;
  // The results window beside principal, over "pantalla cobertura.png"; one at a time.
  void open_cobertura() override;
  void set_shutdown_hook(std::function<void()> hook) override;
  void run_event_loop() override;
  void end_event_loop() override;

  // Opens the about box and returns at once: it closes itself.
  void show_acerca();

  PrincipalWindow* principal() const { return principal_; }
  Menu1* menu() const { return menu_.get(); }
  Acerca* acerca() const { return acerca_; }
  CoberturaWindow* cobertura() const { return cobertura_; }

 private:
  bool run(std::string_view name, const std::function<void()>& work);
  std::filesystem::path picture(std::string_view name) const;

  ui::ApplicationWindow& window_;
  Session& session_;
  DesktopCommands commands_;
  std::unique_ptr<Menu1> menu_;
  QPointer<PrincipalWindow> principal_;
  QPointer<Acerca> acerca_;
  QPointer<CoberturaWindow> cobertura_;
};

}  // namespace vok::quilmaro
