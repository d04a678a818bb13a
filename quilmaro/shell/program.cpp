/*
 * Carries one run from environment setup to exit sequence, sending nearly every piece of work
 * through run_command(), which puts it under the error box. The constructor also lends
 * run_command() to the session as run_step, so steps run through the session are guarded the same
 * way. After Abort, run() returns at its next aborted() check and the exit sequence is not
 * reached.
 */
#include "quilmaro/shell/program.h"

#include <utility>

#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/menu1.h"

namespace vok::quilmaro {

Program::Program(Session& session, Frontend& frontend, std::function<void()> start_launcher)
    : session_(session),
      frontend_(frontend),
      start_launcher_(std::move(start_launcher)),
      runner_(session.ui, *this, std::string(kErrorReportTo)) {
  session_.run_step = [this](std::string_view name, const std::function<void()>& work) {
    return run_command(name, work);
  };
}

// The stored lambda captures this Program, so the session must not keep it afterwards.
Program::~Program() { session_.run_step = {}; }

bool Program::run_command(std::string_view name, const std::function<void()>& work) {
  // A sequence may go on handing over steps after Abort; each is skipped here.
  if (runner_.aborted()) return false;
  bool done = false;
  runner_.run(name, [&] {
    try {
      work();
      // Reached only when work() returns normally, so an exception leaves the result false.
      done = true;
    } catch (const MissingFile& missing) {
      session_.current_table.clear();
      tell_missing_file(session_, missing.name);
    } catch (const RefusedTable& refused) {
      session_.current_table.clear();
      tell_refused_table(session_, refused.refusal);
    } catch (const CommandAbandoned&) {
      session_.current_table.clear();
    }
  });
  return done;
}

void Program::abort_program() {
  frontend_.set_shutdown_hook({});
  frontend_.end_event_loop();
}

void Program::run(const Places& places) {
  apply_environment();
  frontend_.hide_application_window();
  const auto step = [this](std::string_view name, const std::function<void()>& work) { run_command(name, work); };
  opening_sequence(session_, frontend_, places, step);
  if (aborted()) return;
  run_command("principal", [this] { frontend_.open_principal(); });
  if (aborted()) return;
  // Closing only ends the loop; the exit sequence runs after run_event_loop() has returned.
  frontend_.set_shutdown_hook([this] { frontend_.end_event_loop(); });
  frontend_.run_event_loop();
  if (aborted()) return;
  frontend_.set_shutdown_hook({});
  run_command("principal", [this] { exit_sequence(session_, start_launcher_); });
}

void Program::salir() {
  if (salir_confirmed(session_)) frontend_.end_event_loop();
}

}  // namespace vok::quilmaro
