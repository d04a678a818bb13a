/*
 * Checks how a launcher finds a program by its drive-letter path, chooses between running it and
 * handing it to the desktop, and starts it once. The launcher tests use a recorder as starter, so
 * no process runs and the arguments can be compared. The last tests use the real POSIX starter
 * with small system programs.
 */
#include "register/launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::reg {
namespace {

using fixtures::TempFolder;

class RecordingStarter : public files::ProcessStarter {
 public:
  struct Start {
    std::vector<std::string> argv;
    std::filesystem::path working_folder;
  };
  // Reports success, so the launcher goes on as if the program were running.
  bool start_detached(const std::vector<std::string>& argv, const std::filesystem::path& working_folder) override {
    starts.push_back({argv, working_folder});
    return true;
  }
  std::vector<Start> starts;
};

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() { drives.map('C', tmp / "C"); }

  // The executable bit, not the .exe ending, decides which way the launcher starts the file.
  void make_program(const std::filesystem::path& path, bool executable) {
    file_bytes::write(path, "#!/bin/sh\n");
    std::filesystem::permissions(path, executable ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
  }

  TempFolder tmp;
  files::DriveMap drives;
  RecordingStarter starter;
};

TEST_F(LauncherTest, MissingProgramStartsNothing) {
  Launcher launcher(drives, starter);
  EXPECT_FALSE(launcher.abrir_brenvale());
  EXPECT_FALSE(launcher.AbrirPrograma("C:\\brenvale\\", "C:\\brenvale\\"));  // a folder
  EXPECT_FALSE(launcher.AbrirPrograma("E:\\brenvale\\brenvale.exe", "E:\\"));  // unmapped drive
  EXPECT_TRUE(starter.starts.empty());
  EXPECT_FALSE(launcher.started());
}

TEST_F(LauncherTest, ExecutableStartsOnceInItsOwnFolder) {
  // Capitals on disk against lower case in the requested path: the lookup ignores case, and the
  // start gets the spelling found on disk.
  make_program(tmp / "C/Brenvale/BRENVALE.EXE", true);
  Launcher launcher(drives, starter);
  EXPECT_TRUE(launcher.abrir_brenvale());
  // One start per launcher, whichever method asks; the second request is refused though the
  // program exists.
  EXPECT_FALSE(launcher.abrir_brenvale());
  EXPECT_FALSE(launcher.AbrirPrograma("C:\\brenvale\\brenvale.exe", "C:\\brenvale\\"));
  ASSERT_EQ(starter.starts.size(), 1u);
  EXPECT_EQ(starter.starts[0].argv, std::vector<std::string>{(tmp / "C/Brenvale/BRENVALE.EXE").string()});
  EXPECT_EQ(starter.starts[0].working_folder, tmp / "C/Brenvale");
  EXPECT_TRUE(launcher.started());
}

TEST_F(LauncherTest, OtherFileGoesToTheDesktopHandler) {
  make_program(tmp / "C/brenvale/brenvale.exe", false);
  Launcher launcher(drives, starter);
  EXPECT_TRUE(launcher.abrir_brenvale());
  ASSERT_EQ(starter.starts.size(), 1u);
  EXPECT_EQ(starter.starts[0].argv,
            (std::vector<std::string>{"xdg-open", (tmp / "C/brenvale/brenvale.exe").string()}));
  EXPECT_EQ(starter.starts[0].working_folder, tmp / "C/brenvale");
}

TEST(PosixProcessStarterTest, ChildRunsInTheGivenFolder) {
  TempFolder tmp;
  ASSERT_EQ(mkfifo((tmp / "answer").c_str(), 0600), 0);
  // Opened first without blocking, so that a child that never writes can't hang the test.
  int fd = open((tmp / "answer").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  files::PosixProcessStarter starter;
  // "answer" is a relative name, so the child reaches the FIFO only if it really runs in the given
  // folder.
  ASSERT_TRUE(starter.start_detached({"/bin/sh", "-c", "pwd -P > answer"}, tmp.path()));
  pollfd ready{fd, POLLIN, 0};
  // Waits up to 30 seconds for the child's output; a read made too early on this non-blocking
  // descriptor would find nothing.
  ASSERT_EQ(poll(&ready, 1, 30'000), 1);
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  ASSERT_GT(n, 0);
  // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
  // too.
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), std::filesystem::canonical(tmp.path()).string() + "\n");
}

TEST(PosixProcessStarterTest, ProgramThatCannotRunIsReportedAsNotStarted) {
  TempFolder tmp;
  files::PosixProcessStarter starter;
  // Neither failure comes from the arguments' form: the first has no program to run, the second a
  // real program but no folder to run it in. Both must come back to the caller as false.
  EXPECT_FALSE(starter.start_detached({(tmp / "missing").string()}, tmp.path()));
  EXPECT_FALSE(starter.start_detached({"/bin/true"}, tmp / "no such folder"));
}

}  // namespace
}  // namespace vok::reg
