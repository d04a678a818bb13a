#pragma once
// The program quilmaro from start to end: the environment, the main window's opening
// sequence, the event loop, the commands under the error box and the exit sequence.

#include <functional>
#include <string_view>

#include "platform/ui/command_runner.h"
#include "quilmaro/shell/principal.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// What the start and the end ask of the desktop besides principal's own needs. The Qt
// windows implement it; the headless driver and tests put their own in its place.
class Frontend : public PrincipalDesktop {
 public:
  // Hides the application's own frame: principal is a top-level window of its own.
  virtual void hide_application_window() = 0;
  // Shows principal as the session's state has it.
  virtual void open_principal() = 0;
  // From now on closing principal, or the desktop session ending, calls `hook`.
  virtual void set_shutdown_hook(std::function<void()> hook) = 0;
  // Runs the event loop until end_event_loop(); every command runs from there.
  virtual void run_event_loop() = 0;
  // Makes run_event_loop() return once the running handler has returned.
  virtual void end_event_loop() = 0;
};

class Program final : private ui::CommandHost {
 public:
  // Every argument must outlive the Program. `start_launcher` starts brenvale. While the
  // Program lives, the session's run_step runs steps as run_command() does.
  Program(Session& session, Frontend& frontend, std::function<void()> start_launcher);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The start program: the environment, principal's opening sequence for `places`, the
  // window shown, the event loop; when the loop ends, the exit sequence (not after Abort).
  void run(const Places& places);

  // Runs a command's work under the error box; a missing or refused table ends it with a
  // message naming the file, a CommandAbandoned silently. True when the work ran to its end.
  bool run_command(std::string_view name, const std::function<void()>& work);

  // Menu "Salir": asks, and on Yes ends the event loop.
  void salir();

  // True once the user chose Abort in the error box.
  bool aborted() const { return runner_.aborted(); }

 private:
  std::string current_table_path() const override { return session_.current_table; }
  void abort_program() override;

  Session& session_;
  Frontend& frontend_;
  std::function<void()> start_launcher_;
  ui::CommandRunner runner_;
};

}  // namespace vok::quilmaro
