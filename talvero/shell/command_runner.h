#pragma once
// Where an unexpected error ends up: every menu command, button and start step runs
// through a CommandRunner, which catches what the work throws and shows ControlErrores.

#include <functional>
#include <string_view>

#include "talvero/shell/frontend.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The error number the box shows for an exception.
inline constexpr int kExceptionErrorNumber = 1;

class CommandRunner {
 public:
  // `session` and `frontend` must outlive the runner.
  CommandRunner(Session& session, Frontend& frontend) : session_(session), frontend_(frontend) {}
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Runs `work`. When it throws a std::exception, shows ControlErrores with module `name`,
  // error number kExceptionErrorNumber, the exception's message, no statement text, line 0,
  // and the full path of the table in the current work area (empty when none is open); then
  //   Retry:  runs `work` again from its start (the box returns as long as the cause does);
  //   Ignore: gives the command up and returns, back to the event loop;
  //   Abort:  makes the shutdown hook one that only ends the event loop, ends the loop,
  //           and from then on aborted() is true; no exit step runs.
  // Returns true when `work` ran to its end. Other exceptions pass through.
  bool run(std::string_view name, const std::function<void()>& work);

  // True once the user chose Abort: the program is quitting without its exit steps.
  bool aborted() const { return aborted_; }

 private:
  std::string current_table_path() const;

  Session& session_;
  Frontend& frontend_;
  bool aborted_ = false;
};

}  // namespace vok::talvero
