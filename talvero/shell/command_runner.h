#pragma once
// talvero's commands under the error box: the box names the table of the session's
// current work area and talvero's office, and Abort quits through the frontend.

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/command_runner.h"
#include "talvero/shell/frontend.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The error box's last line: whom the user reports the error to.
inline constexpr std::string_view kErrorReportTo = "a la DUSKANE - TEKAR";

class CommandRunner final : private ui::CommandHost {
 public:
  // `session` and `frontend` must outlive the runner.
  CommandRunner(Session& session, Frontend& frontend)
      : session_(session), frontend_(frontend), runner_(session.ui, *this, std::string(kErrorReportTo)) {}
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // ui::CommandRunner::run, with the session's user. On Abort the shutdown hook becomes
  // one that only ends the event loop, and the loop ends: no exit step runs.
  bool run(std::string_view name, const std::function<void()>& work) { return runner_.run(name, work); }

  // True once the user chose Abort: the program is quitting without its exit steps.
  bool aborted() const { return runner_.aborted(); }

 private:
  std::string current_table_path() const override;
  void abort_program() override;

  Session& session_;
  Frontend& frontend_;
  ui::CommandRunner runner_;
};

}  // namespace vok::talvero
