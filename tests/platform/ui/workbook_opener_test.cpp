#include "platform/ui/workbook_opener.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in for the desktop's launcher: records its arguments and folder beside itself,
// then runs `then`.
fs::path fake_launcher(const fs::path& folder, const std::string& then) {
  const fs::path script = folder / "launcher";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"$0.args\"\n" << then << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

std::string recorded_args(const fs::path& launcher) {
  std::ifstream in(launcher.string() + ".args");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WorkbookOpener, TheLaunchersExitStatusTellsWhetherTheWorkbookOpened) {
  struct Case {
    const char* then;
    bool opened;
  };
  for (const Case& c : {Case{"exit 0", true}, Case{"exit 3", false}, Case{"kill -9 $$", false}}) {
    SCOPED_TRACE(c.then);
    fixtures::TempFolder dir;
    fs::create_directory(dir / "Temp VOK");
    const fs::path book = dir / "Temp VOK" / "Libro1 ñ.xls";
    const fs::path launcher = fake_launcher(dir.path(), c.then);
    EXPECT_EQ(open_with_desktop(book, launcher.string()), c.opened);
    EXPECT_EQ(recorded_args(launcher), "1\n" + book.string() + "\n" + (dir / "Temp VOK").string() + "\n");
  }
}

TEST(WorkbookOpener, MissingOrHangingLauncherOpensNothing) {
  fixtures::TempFolder dir;
  const fs::path book = dir / "Libro1.xls";
  EXPECT_FALSE(open_with_desktop(book, (dir / "no-such-launcher").string()));
  EXPECT_FALSE(open_with_desktop(book, "vok-no-such-launcher-in-path"));
  EXPECT_FALSE(open_with_desktop(book, fake_launcher(dir.path(), "exec sleep 60").string(), 100ms));
}

}  // namespace
}  // namespace vok::ui
