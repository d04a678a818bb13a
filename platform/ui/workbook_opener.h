#pragma once
// Handing a finished workbook to the desktop's spreadsheet application: the handler the
// desktop has registered for the file's type. No Qt needed.

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/files/process.h"
#include "platform/ui/user_interface.h"

namespace vok::ui {

// The desktop's launcher, found in PATH. It may return at once or only when the
// application it started ends, so it is watched for a short grace and then let go.
inline constexpr const char* kDesktopLauncher = "xdg-open";
// The launcher's exit status for "a required tool could not be found": no application.
inline constexpr int kLauncherNotFound = 3;
// Its status for "the action failed", which some desktops give when no application handles
// the type; the desktop's MIME database then tells which it was.
inline constexpr int kLauncherActionFailed = 4;
inline constexpr const char* kDesktopMimeTool = "xdg-mime";
// How long the MIME database is given to answer each question.
inline constexpr std::chrono::milliseconds kMimeToolTimeout{2000};
// Long enough for a launcher to find that there is no handler, short enough not to be felt.
inline constexpr std::chrono::milliseconds kLauncherGrace{500};

// Runs `launcher` (a name looked up in PATH, or a path) with the absolute path of `workbook`
// as its one argument, in the workbook's folder, without a shell, and watches it for at
// most `grace`, spending the waits between looks in `pause`:
//   exits with 0, or still runs after the grace (it has taken the file)   Opened
//   exits with kLauncherNotFound, or can't be started                     NoApplication
//   exits with kLauncherActionFailed and `mime_tool` ("xdg-mime query filetype FILE",
//   then "query default TYPE") names no application for the file's type  NoApplication
//   any other exit status, or ended by a signal                           Failed
// A launcher still running is left to run and reaped when it ends. Never throws.
Handoff open_with_desktop(const std::filesystem::path& workbook, const files::Pause& pause = files::sleep_pause,
                          const std::string& launcher = kDesktopLauncher,
                          std::chrono::milliseconds grace = kLauncherGrace,
                          const std::string& mime_tool = kDesktopMimeTool);

}  // namespace vok::ui
