#include "talvero/shell/command_runner.h"

#include <exception>
#include <string>

#include "talvero/shell/error_box.h"

namespace vok::talvero {

std::string CommandRunner::current_table_path() const {
  xbase::WorkArea& area = session_.areas.current();
  return area.is_open() ? area.table().path().string() : std::string();
}

bool CommandRunner::run(std::string_view name, const std::function<void()>& work) {
  for (;;) {
    ui::Answer answer;
    try {
      work();
      return true;
    } catch (const std::exception& e) {
      const ErrorReport report{std::string(name), kExceptionErrorNumber, e.what(), "", 0, current_table_path()};
      answer = ControlErrores(session_.ui, report);
    }
    if (answer == ui::Answer::Retry) continue;
    if (answer == ui::Answer::Abort) {
      aborted_ = true;
      Frontend& frontend = frontend_;
      frontend_.set_shutdown_hook([&frontend] { frontend.end_event_loop(); });
      frontend_.end_event_loop();
    }
    return false;
  }
}

}  // namespace vok::talvero
