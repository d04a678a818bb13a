#pragma once
// The user interface of the desktop programs: a status window for progress and timed texts,
// and Qt message boxes.

#include <QPointer>
#include <QString>

#include <memory>

#include "platform/ui/user_interface.h"

class QLabel;
class QWidget;

namespace vok::ui {

class QtUserInterface final : public UserInterface {
 public:
  // `anchor` is the window that message boxes belong to and in whose top-right corner the
  // status window appears; without one (or once it is gone) the active window, else the
  // primary screen, takes its place.
  // REQUIRES: a QApplication exists for the whole life of the object.
  explicit QtUserInterface(QWidget* anchor = nullptr);
  QtUserInterface(const QtUserInterface&) = delete;
  QtUserInterface& operator=(const QtUserInterface&) = delete;
  ~QtUserInterface() override;

  // Shows `text` in the status window and paints it before returning. The text stays until
  // the next status text or clear_status(). User input is not processed meanwhile.
  void status(std::string_view text) override;
  // Shows `text`, then waits until `seconds` have passed or the user presses a key or
  // clicks (that key or click is consumed); the status window is then hidden. A `seconds`
  // below 1 does not wait.
  void status_wait(std::string_view text, int seconds = 10) override;
  void clear_status() override;
  // A modal QMessageBox. Default buttons: Ok, Ok, Yes, No and Abort for the five button
  // sets. Escape and the title bar's close button choose Ok in an Ok box and Cancel in an
  // Ok/Cancel box; in the other boxes they do nothing, so that only a button decides.
  Answer message(std::string_view text, std::string_view title, Icon icon, Buttons buttons) override;
  void browse_table(const std::filesystem::path& table, std::string_view title) override;
  // Hands the workbook to the desktop's launcher (open_with_desktop); the launcher's short
  // grace is spent in a local event loop, so the windows keep drawing, while user input
  // waits for the command to end.
  Handoff open_workbook(const std::filesystem::path& workbook) override;

  // The text the status window shows now; empty while it is hidden.
  QString shown_status() const;

 private:
  QWidget* owner_window() const;
  void place_status_window();

  QPointer<QWidget> anchor_;
  std::unique_ptr<QLabel> status_window_;
};

}  // namespace vok::ui
