/*
 * Answers the error box's two callbacks: the current table's path, and the quit on Abort.
 */
#include "talvero/shell/command_runner.h"

namespace vok::talvero {

std::string CommandRunner::current_table_path() const {
  xbase::WorkArea& area = session_.areas.current();
  return area.is_open() ? area.table().path().string() : std::string();
}

void CommandRunner::abort_program() {
  // Captures the frontend, not this runner, which may go first.
  Frontend& frontend = frontend_;
  frontend_.set_shutdown_hook([&frontend] { frontend.end_event_loop(); });
  frontend_.end_event_loop();
}

}  // namespace vok::talvero
