#pragma once
// Where an unexpected error ends up: every menu command, button and start step runs
// through a CommandRunner, which catches what the work throws and shows ControlErrores.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/user_interface.h"

namespace vok::ui {

// The error number the box shows for an exception.
inline constexpr int kExceptionErrorNumber = 1;

// What the runner reads of the program it runs in, and asks of it on Abort.
class CommandHost {
 public:
  virtual ~CommandHost() = default;

  // The full path of the table in the current work area; empty when none is open.
  virtual std::string current_table_path() const = 0;
  // The user chose Abort: the program is to quit at once, without its exit steps.
  virtual void abort_program() = 0;
};

class CommandRunner {
 public:
  // `user` and `host` must outlive the runner. `report_to` is the box's last line, the
  // program's office to report the error to.
  CommandRunner(UserInterface& user, CommandHost& host, std::string report_to)
      : user_(user), host_(host), report_to_(std::move(report_to)) {}
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Runs `work`. When it throws a std::exception, shows ControlErrores with module `name`,
  // error number kExceptionErrorNumber, the exception's text for the user (shown_text), no
  // statement text, line 0, and the host's current table path; then
  //   Retry:  runs `work` again from its start (the box returns as long as the cause does);
  //   Ignore: gives the command up and returns, back to the event loop;
  //   Abort:  from then on aborted() is true, and the host's abort_program() runs.
  // Returns true when `work` ran to its end. Other exceptions pass through.
  bool run(std::string_view name, const std::function<void()>& work);

  // True once the user chose Abort: the program is quitting without its exit steps.
  bool aborted() const { return aborted_; }

 private:
  UserInterface& user_;
  CommandHost& host_;
  std::string report_to_;
  bool aborted_ = false;
};

}  // namespace vok::ui
