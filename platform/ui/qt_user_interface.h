#pragma once
// The user interface of the desktop programs: a status window for progress and timed texts,
// and Qt message boxes.

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "platform/ui/user_interface.h"

class QLabel;
class QWidget;

namespace vok::ui {

class QtUserInterface final : public UserInterface {
 public:
  // `anchor` is the program's main window: the status window appears in its top-right
  // corner, and message boxes belong to it when none of the program's windows is active.
  // Without one (or once it is gone) the primary screen takes its place. `caption` titles
  // a message box asked without a title.
  // REQUIRES: a QApplication exists for the whole life of the object.
  explicit QtUserInterface(QWidget* anchor = nullptr, QString caption = {});
  QtUserInterface(const QtUserInterface&) = delete;
  QtUserInterface& operator=(const QtUserInterface&) = delete;
  ~QtUserInterface() override;

  // Shows `text` in the status window and paints it before returning. The text stays until
  // the next status text, clear_status(), or the user's next key press or click in the
  // program. User input is not processed meanwhile. The window stays above the program's
  // own windows, not above other applications.
  void status(std::string_view text) override;
  // Shows `text`, then waits until `seconds` have passed or the user presses a key or
  // clicks (that key or click is consumed); the status window is then hidden. A `seconds`
  // below 1 does not wait.
  void status_wait(std::string_view text, int seconds = 10) override;
  void clear_status() override;
  // A modal QMessageBox with Spanish buttons ("Aceptar", "Cancelar", "Sí", "No", "Anular",
  // "Reintentar", "Omitir"), shown above and belonging to the program's window in use (an
  // always-on-top dialog included; between two boxes of one command, the window the first
  // belonged to; while none is active, the one active last that still shows), with the
  // focus, as wide as its caption. Default buttons: Ok, Ok, Yes, No
  // and Abort for the five button sets. Escape and the title bar's close button choose Ok
  // in an Ok box and Cancel in an Ok/Cancel box; in the other boxes they do nothing, so
  // that only a button decides. An empty `title` shows the program's caption.
  Answer message(std::string_view text, std::string_view title, Icon icon, Buttons buttons) override;
  // The BrowseWindow, application-modal, belonging to the window in use as a box does, above
  // it and with the focus.
  void browse_table(const std::filesystem::path& table, std::string_view title) override;
  // Hands the workbook to the desktop's launcher (open_with_desktop); the launcher's short
  // grace is spent in a local event loop, so the windows keep drawing, while user input
  // waits for the command to end.
  Handoff open_workbook(const std::filesystem::path& workbook) override;

  // The text the status window shows now; empty while it is hidden.
  QString shown_status() const;
  // The status window itself, for tests.
  const QWidget& status_window() const;

 private:
  class InputWatch;

  QWidget* owner_window() const;
  void note_activated(QWidget* window);
  // owner_window(), remembered as the owner of the next box while it stays shown.
  QWidget* take_owner();
  void place_status_window();

  static constexpr size_t kActivatedKept = 8;

  QPointer<QWidget> anchor_;
  QPointer<QWidget> last_owner_;  // the window the last box or browse window belonged to
  QString caption_;
  std::unique_ptr<QLabel> status_window_;
  std::unique_ptr<InputWatch> input_watch_;
  bool waiting_ = false;  // status_wait() is waiting for the user
  std::vector<QPointer<QWidget>> activated_;  // the windows in the order they became active, last at the end
};

}  // namespace vok::ui
