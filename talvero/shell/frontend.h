#pragma once
// What the start and the end of talvero ask of the desktop: the application window, the
// splash box, the menu bar, the main window, the catalog-rebuild dialog and the event
// loop. The Qt windows implement it; tests put a recorder in its place. No Qt needed here.

#include <filesystem>
#include <functional>
#include <string>

namespace vok::talvero {

// How long the splash and about box `acerca` stays up before its timer closes it.
inline constexpr int kAcercaMilliseconds = 2500;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// What the application window looks like once the start is complete.
struct ApplicationWindowLook {
  std::string caption;         // UTF-8, shown as it is (trailing blank included)
  int width = 0;               // pixels
  int height = 0;
  Rgb background;
  std::filesystem::path icon;  // host path of the icon file; it may be missing
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Hides the application window (the frame around the main window).
  virtual void hide_application_window() = 0;
  // Shows the splash and about box `acerca`: modal, borderless, without title bar, centred
  // on the desktop, showing the picture "acerca de.png". Returns when its timer has closed
  // it, kAcercaMilliseconds after it appeared.
  virtual void show_acerca() = 0;
  // Builds the menu bar `vok_menu`.
  virtual void build_menu() = 0;
  // Opens the main window `talvero` inside the application window.
  virtual void open_main_window() = 0;
  // Gives the application window `look`, a fixed border with a title bar and no maximise
  // button, centres it on the screen, shows it, and shows its status bar.
  virtual void show_application_window(const ApplicationWindowLook& look) = 0;
  // From now on closing the application window, or the desktop session ending, calls
  // `hook` (and nothing else). An empty `hook` removes it: closing then only ends the
  // event loop. The frontend calls a copy, so the hook may replace or remove itself.
  virtual void set_shutdown_hook(std::function<void()> hook) = 0;
  // Opens the catalog-rebuild dialog `reindexa`; the user may close it without rebuilding.
  virtual void open_catalog_rebuild() = 0;
  // Runs the event loop: every menu command and button runs from here, one at a time.
  // Returns once end_event_loop() has been called.
  virtual void run_event_loop() = 0;
  // Makes run_event_loop() return when the handler now running has returned. Does nothing
  // more when the loop is not running.
  virtual void end_event_loop() = 0;
};

}  // namespace vok::talvero
