#pragma once
// The desktop of talvero on Qt: the application window, the splash and about box, and the
// event loop, behind the Frontend the start and the end of the program talk to.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/application_window.h"
#include "talvero/filters/filtros.h"
#include "talvero/menu/command_registry.h"
#include "talvero/shell/command_runner.h"
#include "talvero/shell/frontend.h"
#include "talvero/state/main_window_model.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class MenuBar;

class QtFrontend final : public Frontend {
 public:
  // How a dialog's button runs its work under the error box (Program::run_command).
  using CommandRun = std::function<bool(std::string_view name, const std::function<void()>& work)>;

  // `window` and `session` must outlive the frontend; the dialogs work on `session`. The
  // splash box shows `acerca_picture` for `acerca_time` (tests shorten it).
  QtFrontend(ui::ApplicationWindow& window, Session& session, std::filesystem::path acerca_picture,
             std::chrono::milliseconds acerca_time = std::chrono::milliseconds(kAcercaMilliseconds));
  ~QtFrontend() override;

  void hide_application_window() override;
  void show_acerca() override;
  // Fills the application window's menu bar with vok_menu() once set_commands() was
  // called (its entries run those commands, under the error box, with the command's name
  // as the module); leaves the bar empty before. Its scope and filter prompts follow
  // session.prompts.
  void build_menu() override;
  // Opens the main window `talvero` inside the application window: the board of the scope
  // and filters once show_filters() was called, an empty one before.
  void open_main_window() override;
  void show_application_window(const ApplicationWindowLook& look) override;
  void set_shutdown_hook(std::function<void()> hook) override;
  // Shows the dialog reindexa (not modal) and returns; its "Iniciar" runs reindexvok
  // under the error box, as module "reindexvok".
  void open_catalog_rebuild() override;
  // Shows the dialog importar (not modal) and returns; its "Iniciar" runs the catalog
  // rebuild and the import under the error box, as module "importar".
  void open_import();
  // Shows the dialog ccalidad (not modal) and returns; its "Iniciar" runs the source-month
  // audit under the error box, as module "ccalidad".
  void open_ccalidad();
  // Shows the dialog especifico (not modal) and returns; its "Presentar" runs the
  // single-code report under the error box, as module "especifico".
  void open_especifico();
  // The reconciliation's launcher, modeless, its steps under the error box as module
  // "proc_inmuni".
  void open_proc_inmuni();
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
  // The commands the menu runs; `commands` must outlive the frontend and be complete
  // before build_menu(): an entry whose command is not registered then stays disabled.
  void set_commands(const menu::CommandRegistry& commands) { commands_ = &commands; }
  // The menu bar build_menu() made; nullptr before.
  MenuBar* menu_bar() const { return menu_bar_.get(); }

 private:
  // Shows a not-modal dialog of the kind (Session&, CommandStarter, parent) whose buttons
  // run their work through run_command_; it is deleted when it closes.
  template <typename Dialog>
  void show_command_dialog();

  ui::ApplicationWindow& window_;
  Session& session_;
  CommandRunner own_runner_;
  CommandRun run_command_;
  std::filesystem::path acerca_picture_;
  std::chrono::milliseconds acerca_time_;
  std::function<void()> main_window_destroyed_;
  Filtros* filtros_ = nullptr;
  const menu::CommandRegistry* commands_ = nullptr;
  std::unique_ptr<MenuBar> menu_bar_;
};

// The options the application window is created with, from the program's look.
ui::ApplicationWindowOptions window_options(const ApplicationWindowLook& look);

}  // namespace vok::talvero
