// QtUserInterface::open_workbook with stand-ins for the desktop's launcher found in PATH.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/qt_user_interface.h"
#include "platform/ui/workbook_opener.h"
#include "tests/support/stand_in_program.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

namespace fs = std::filesystem;

// Puts `folder` first in PATH for the object's life, so that the launcher found is the
// stand-in there.
class FirstInPath {
 public:
  explicit FirstInPath(const fs::path& folder) {
    // getenv points into the environment itself, which setenv may overwrite, so the value is
    // copied before PATH changes.
    if (const char* path = std::getenv("PATH")) old_ = path;
    ::setenv("PATH", (folder.string() + ":" + old_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  // A copy would put PATH back a second time, at the end of its own life.
  FirstInPath(const FirstInPath&) = delete;
  FirstInPath& operator=(const FirstInPath&) = delete;
  ~FirstInPath() {
    if (old_)
      ::setenv("PATH", old_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }

 private:
  // Empty when PATH was not set at all, which the destructor tells apart from a PATH set to an
  // empty text.
  std::optional<std::string> old_;
};

TEST(QtUserInterfaceWorkbook, HandsTheWorkbookOverWithoutWaitingForTheLauncherAndShowsNoBoxItself) {
  const struct {
    const char* then;
    Handoff handoff;
    bool still_running;
  } cases[] = {
      {"exit 0", Handoff::Opened, false},
      {"exit 3", Handoff::NoApplication, false},
      {"exec sleep 600", Handoff::Opened, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.then);
    fixtures::TempFolder dir;
    const fixtures::StandInProgram launcher(dir.path(), kDesktopLauncher, c.then);
    const FirstInPath path(dir.path());
    QtUserInterface ui;
    bool events_ran = false;
    // Fires only when the event loop turns, so with `exec sleep 600` the flag tells whether events
    // kept running during the handoff.
    QTimer::singleShot(0, [&events_ran] { events_ran = true; });
    // A box would wait for an answer: each one is counted and closed.
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++boxes;
        box->done(0);
      }
    });
    closer.start(0);

    EXPECT_EQ(ui.open_workbook(dir / "Libro1.xlsx"), c.handoff);
    EXPECT_EQ(launcher.running(), c.still_running);
    EXPECT_EQ(launcher.noted_arguments(), "1\n" + (dir / "Libro1.xlsx").string() + "\n" + dir.path().string() + "\n");
    EXPECT_EQ(boxes, 0);
    if (c.still_running) {
      EXPECT_TRUE(events_ran) << "the event loop stood still while the launcher ran";
      EXPECT_TRUE(launcher.kill_and_see_it_reaped());
    }
  }
}

}  // namespace
}  // namespace vok::ui
