/*
 * Starts the launcher on the file, watches it through the grace period and turns its state or exit
 * status into a Handoff. Only the ambiguous action-failed status leads to further questions: the
 * file's type, then that type's handler.
 */
#include "platform/ui/workbook_opener.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

namespace vok::ui {
namespace {

std::string first_line(std::string text) {
  // Without a newline find() gives npos, which erase() would reject by throwing; size() erases
  // nothing.
  text.erase(std::min(text.find('\n'), text.size()));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// True when the desktop's MIME database answers that no application handles `file`'s
// type; false when one does or the database can't be asked.
bool no_application_for(const std::filesystem::path& file, const std::string& mime_tool) {
  const std::optional<std::string> type =
      files::run_for_output({mime_tool, "query", "filetype", file.string()}, file.parent_path(), kMimeToolTimeout);
  // With no type there is no handler to ask for, and the caller reports Failed.
  if (!type || first_line(*type).empty()) return false;
  const std::optional<std::string> handler =
      files::run_for_output({mime_tool, "query", "default", first_line(*type)}, file.parent_path(), kMimeToolTimeout);
  // A blank answer means no handler; no answer at all proves nothing and gives false.
  return handler && first_line(*handler).empty();
}

}  // namespace

Handoff open_with_desktop(const std::filesystem::path& workbook, const files::Pause& pause,
                          const std::string& launcher, std::chrono::milliseconds grace, const std::string& mime_tool) {
  using State = files::WatchedProcess::State;
  std::error_code ec;
  // The launcher runs in the file's folder, where a relative out/a.xlsx would be sought as
  // out/out/a.xlsx.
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
      if (process.exit_status() == kLauncherNotFound) return Handoff::NoApplication;
      if (process.exit_status() == kLauncherActionFailed && no_application_for(file, mime_tool))
        return Handoff::NoApplication;
      return Handoff::Failed;
    case State::Signalled:
      return Handoff::Failed;
  }
  return Handoff::Failed;
}

}  // namespace vok::ui
