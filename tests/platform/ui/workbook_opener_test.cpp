#include "platform/ui/workbook_opener.h"

#include <gtest/gtest.h>

#include "tests/support/stand_in_program.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

namespace fs = std::filesystem;

struct LauncherCase {
  const char* then;      // how the stand-in launcher ends, or that it does not
  Handoff handoff;
  bool still_running;    // the launcher runs on after the call has returned
  const char* mime = nullptr;  // the stand-in MIME database's answer to "query default"; none: no database
};

TEST(WorkbookOpener, TheLaunchersEndTellsWhatBecameOfTheWorkbookWithoutWaitingForItsApplication) {
  const LauncherCase cases[] = {
      {"exit 0", Handoff::Opened, false},
      {"exit 3", Handoff::NoApplication, false},
      {"exec sleep 600", Handoff::Opened, true},  // waits for the application: it has the file
      {"exit 4", Handoff::Failed, false},
      // Some desktops say "the action failed" when no application takes the type.
      {"exit 4", Handoff::NoApplication, false, ""},
      {"exit 4", Handoff::Failed, false, "calc.desktop"},
      {"exit 5", Handoff::Failed, false, ""},
      {"kill -9 $$", Handoff::Failed, false},
  };
  for (const LauncherCase& c : cases) {
    SCOPED_TRACE(c.then);
    fixtures::TempFolder dir;
    fs::create_directory(dir / "Temp VOK");
    const fs::path book = dir / "Temp VOK" / "Libro1 ñ.xlsx";
    fixtures::StandInProgram launcher(dir.path(), "launcher", c.then);
    const std::string answer = c.mime == nullptr ? "" : c.mime;
    fixtures::StandInProgram mime(
        dir.path(), "mime",
        "if [ \"$2\" = filetype ]; then echo application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; "
        "else echo '" + answer + "'; fi");
    const std::string mime_tool = c.mime == nullptr ? (dir / "no-mime-tool").string() : mime.path().string();
    // A launcher that ends is given all the grace a loaded machine could need.
    const std::chrono::milliseconds grace = c.still_running ? kLauncherGrace : std::chrono::minutes(1);
    EXPECT_EQ(open_with_desktop(book, files::sleep_pause, launcher.path().string(), grace, mime_tool), c.handoff);
    EXPECT_EQ(launcher.running(), c.still_running);
    EXPECT_EQ(launcher.noted_arguments(), "1\n" + book.string() + "\n" + (dir / "Temp VOK").string() + "\n");
    if (c.still_running) {
      EXPECT_TRUE(launcher.kill_and_see_it_reaped());
    }
  }
}

TEST(WorkbookOpener, ALauncherThatCannotStartMeansNoApplication) {
  fixtures::TempFolder dir;
  const fs::path book = dir / "Libro1.xlsx";
  EXPECT_EQ(open_with_desktop(book, files::sleep_pause, (dir / "no-such-launcher").string()), Handoff::NoApplication);
  EXPECT_EQ(open_with_desktop(book, files::sleep_pause, "vok-no-such-launcher-in-path"), Handoff::NoApplication);
}

TEST(WorkbookOpener, TheGraceIsSpentInTheCallersPause) {
  fixtures::TempFolder dir;
  fixtures::StandInProgram launcher(dir.path(), "launcher", "exec sleep 600");
  int pauses = 0;
  const files::Pause counting = [&pauses](std::chrono::milliseconds time) {
    ++pauses;
    files::sleep_pause(time);
  };
  EXPECT_EQ(open_with_desktop(dir / "Libro1.xlsx", counting, launcher.path().string()), Handoff::Opened);
  EXPECT_GT(pauses, 0);
  EXPECT_TRUE(launcher.kill_and_see_it_reaped());
}

}  // namespace
}  // namespace vok::ui
