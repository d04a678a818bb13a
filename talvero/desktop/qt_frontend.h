#pragma once
// The desktop of talvero on Qt: the application window, the splash and about box, and the
// event loop, behind the Frontend the start and the end of the program talk to.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/ui/application_window.h"
#include "talvero/filters/filtros.h"
#include "talvero/shell/main_window_model.h"
#include "talvero/shell/command_runner.h"
#include "talvero/shell/frontend.h"
#include "talvero/shell/session.h"

namespace vok::talvero {

class QtFrontend final : public Frontend {
 public:
  // How a dialog's button runs its work under the error box (Program::run_command).
  using CommandRun = std::function<bool(std::string_view name, const std::function<void()>& work)>;

  // `window` and `session` must outlive the frontend; the dialogs work on `session`. The
  // splash box shows `acerca_picture` for `acerca_time` (tests shorten it).
  QtFrontend(ui::ApplicationWindow& window, Session& session, std::filesystem::path acerca_picture,
             std::chrono::milliseconds acerca_time = std::chrono::milliseconds(kAcercaMilliseconds));

  void hide_application_window() override;
  void show_acerca() override;
  void build_menu() override;
  // Opens the main window `talvero` inside the application window: the board of the scope
  // and filters once show_filters() was called, an empty one before.
  void open_main_window() override;
  void show_application_window(const ApplicationWindowLook& look) override;
  void set_shutdown_hook(std::function<void()> hook) override;
  // Shows the dialog reindexa (not modal) and returns; its "Iniciar" runs reindexvok
  // under the error box, as module "reindexvok".
  void open_catalog_rebuild() override;
  void run_event_loop() override;
  void end_event_loop() override;

  // The main window shows the session's board and its buttons run the procedures of
  // `filtros`, which must outlive the frontend.
  void show_filters(Filtros& filtros) { filtros_ = &filtros; }
  // Runs when the main window is destroyed (the program's Finaliza).
  void on_main_window_destroyed(std::function<void()> hook) { main_window_destroyed_ = std::move(hook); }
  // The dialogs' buttons run their work through `run` (the program's own error box);
  // until then through an error box of the frontend's own.
  void run_commands_through(CommandRun run) { run_command_ = std::move(run); }

 private:
  ui::ApplicationWindow& window_;
  Session& session_;
  CommandRunner own_runner_;
  CommandRun run_command_;
  std::filesystem::path acerca_picture_;
  std::chrono::milliseconds acerca_time_;
  std::function<void()> main_window_destroyed_;
  Filtros* filtros_ = nullptr;
};

// The options the application window is created with, from the program's look.
ui::ApplicationWindowOptions window_options(const ApplicationWindowLook& look);

}  // namespace vok::talvero
