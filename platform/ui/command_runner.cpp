/*
 * Repeats a piece of work until it succeeds or the user's answer to the error box ends it.
 */
#include "platform/ui/command_runner.h"

#include <exception>
#include <string>

#include "platform/ui/error_box.h"
#include "platform/ui/exception_text.h"

namespace vok::ui {

bool CommandRunner::run(std::string_view name, const std::function<void()>& work) {
  for (;;) {
    Answer answer;
    try {
      work();
      return true;
    } catch (const std::exception& e) {
      const ErrorReport report{std::string(name), kExceptionErrorNumber, shown_text(e), "", 0, host_.current_table_path()};
      answer = ControlErrores(user_, report, report_to_);
    }
    if (answer == Answer::Retry) continue;
    if (answer == Answer::Abort) {
      // Set before the host is called, so code that runs during the quit already sees aborted() as
      // true.
      aborted_ = true;
      host_.abort_program();
    }
    return false;
  }
}

}  // namespace vok::ui
