#pragma once
// How program logic talks to the user: status texts, timed messages and message boxes.
// The Qt windows implement it; tests put a recorder in its place that answers as told and
// never waits. No Qt header is needed to use it. Texts are UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace vok::ui {

enum class Icon { None, Stop, Question, Exclamation, Information };

enum class Buttons {
  Ok,
  OkCancel,
  YesNo,           // Yes is the default
  YesNoDefaultNo,  // No is the default
  AbortRetryIgnore,
  RetryCancel,     // Retry is the default
};

enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// What became of a workbook handed to the desktop's spreadsheet application.
enum class Handoff {
  Opened,         // the desktop took it (its application may still be starting)
  NoApplication,  // the desktop has no application for the file's type
  Failed,         // the desktop tried to open it and could not
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Shows `text` in the status window and returns at once (a progress text).
  virtual void status(std::string_view text) = 0;
  // Shows `text` in the status window and waits at most `seconds`, less when the user
  // presses a key or clicks.
  virtual void status_wait(std::string_view text, int seconds = 10) = 0;
  // Removes the status window's text.
  virtual void clear_status() = 0;
  // A modal message box; returns the button chosen. `title` may be empty.
  virtual Answer message(std::string_view text, std::string_view title, Icon icon, Buttons buttons) = 0;
  // Shows the table file `table` read-only (no editing, appending or deleting) in a window
  // titled `title`, and returns when the user has closed it.
  virtual void browse_table(const std::filesystem::path& table, std::string_view title) = 0;
  // Hands a finished workbook to the desktop's spreadsheet application and returns without
  // waiting for the application; says what became of it. Shows nothing itself.
  virtual Handoff open_workbook(const std::filesystem::path& workbook) = 0;
};

}  // namespace vok::ui
