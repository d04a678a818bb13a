#include "platform/ui/workbook_opener.h"

#include <system_error>

namespace vok::ui {

Handoff open_with_desktop(const std::filesystem::path& workbook, const files::Pause& pause,
                          const std::string& launcher, std::chrono::milliseconds grace) {
  using State = files::WatchedProcess::State;
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(workbook, ec);
  if (ec) return Handoff::Failed;
  files::WatchedProcess process({launcher, file.string()}, file.parent_path());
  switch (process.wait(grace, pause)) {
    case State::NotStarted:
      return Handoff::NoApplication;
    case State::Running:
      return Handoff::Opened;
    case State::Exited:
      if (process.exit_status() == 0) return Handoff::Opened;
      return process.exit_status() == kLauncherNotFound ? Handoff::NoApplication : Handoff::Failed;
    case State::Signalled:
      return Handoff::Failed;
  }
  return Handoff::Failed;
}

}  // namespace vok::ui
