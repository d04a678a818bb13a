#pragma once
// The frame of a program: a fixed-size window with title bar, menu bar and optional status
// bar, in whose client area the program's main window lies.

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <string>

class QCloseEvent;

namespace vok::ui {

struct ApplicationWindowOptions {
  std::string caption;                // UTF-8; shown exactly as given, trailing blanks included
  int width = 0;                      // size of the window without its border
  int height = 0;
  QColor background;                  // colour of the client area where no widget covers it
  std::filesystem::path icon_file;    // empty, missing or unreadable: no icon
  bool status_bar = false;            // show a status bar at the bottom
};

// The window cannot be resized or maximised and starts centred on the primary screen; it is
// created hidden (show() it when the start is complete). menuBar() carries the program's menu.
class ApplicationWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Runs when the user closes the window or the desktop session ends; returns true to let
  // the close go on, false to keep the window (and the session) running.
  using CloseHook = std::function<bool()>;

  explicit ApplicationWindow(const ApplicationWindowOptions& options);
  ~ApplicationWindow() override;

  // Installs `hook` in place of the previous one; an empty hook removes it, and a close is
  // then accepted without asking. The hook may replace or remove itself while it runs.
  // When the event loop ends by other means the hook still runs, its answer unused: a hook
  // that runs exit steps should remove itself first so that they run once.
  void set_close_hook(CloseHook hook);

  // A hook that runs `action` and lets the close go on; an empty `action` removes the hook.
  void set_close_action(std::function<void()> action);

  // Puts `widget` into the client area, filling it; the window takes ownership and deletes
  // a widget set before. A null `widget` leaves the client area empty.
  void set_main_widget(QWidget* widget);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs the hook, true when none is installed.
  bool run_close_hook();

  CloseHook close_hook_;
  QWidget* desk_;              // the coloured client area
  QPointer<QWidget> main_widget_;
};

}  // namespace vok::ui
