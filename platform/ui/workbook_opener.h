#pragma once
// Handing a finished workbook to the desktop's spreadsheet application: the handler the
// desktop has registered for the file's type.

#include <chrono>
#include <filesystem>
#include <string>

namespace vok::ui {

// The desktop's launcher, found in PATH; it returns once the handler has started.
inline constexpr const char* kDesktopLauncher = "xdg-open";
inline constexpr std::chrono::milliseconds kLauncherTimeout = std::chrono::seconds(30);

// Runs `launcher` (a name looked up in PATH, or a path) with the absolute path of `workbook`
// as its one argument, in the workbook's folder, without a shell, and waits for its exit
// status. True when it exits with 0; false when it is missing, fails, or still runs after
// `timeout` (it is then killed). Never throws.
bool open_with_desktop(const std::filesystem::path& workbook, const std::string& launcher = kDesktopLauncher,
                       std::chrono::milliseconds timeout = kLauncherTimeout);

}  // namespace vok::ui
