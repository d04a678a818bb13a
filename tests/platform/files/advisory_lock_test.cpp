// Advisory locks: who /proc/locks says holds one, which holders are live, and a lock left
// by a killed process taken as soon as the system lets it go.

#include "platform/files/advisory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <map>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using detail::LockedFile;

constexpr LockedFile kFile{0x08, 0x01, 123456};

const char* const kLocks =
    "1: FLOCK  ADVISORY  WRITE 4711 08:01:123456 0 EOF\n"
    "1: -> FLOCK  ADVISORY  WRITE 4800 08:01:123456 0 EOF\n"
    "2: POSIX  ADVISORY  READ 4712 08:01:999 0 EOF\n"
    "3: FLOCK  ADVISORY  READ 4713 08:02:123456 0 EOF\n"
    "4: OFDLCK ADVISORY  READ -1 fd:00:123456 0 EOF\n"
    "5: FLOCK  ADVISORY  READ 4714 08:01:123456 0 EOF\n"
    "6: FLOCK  ADVISORY  WRITE 0 08:01:123456 0 EOF\n"
    "7: LEASE  ACTIVE    READ 4715 103:0a:77 0 EOF";

TEST(LockHolders, AreTheListedHoldersOfThatDeviceAndInodeOnly) {
  const struct {
    LockedFile file;
    std::vector<pid_t> holders;
  } cases[] = {
      {kFile, {4711, 4714, 0}},  // the waiter 4800 holds nothing; 4713 is on another device
      {{0x08, 0x01, 999}, {4712}},
      {{0xfd, 0x00, 123456}, {0}},  // a pid that is none
      {{0x103, 0x0a, 77}, {4715}},
      {{0x08, 0x01, 12345}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.inode);
    EXPECT_EQ(detail::lock_holders(kLocks, c.file), c.holders);
  }
  EXPECT_TRUE(detail::lock_holders("", kFile).empty());
  EXPECT_TRUE(detail::lock_holders("garbage\n\n1: FLOCK\n", kFile).empty());
}

// A /proc/<pid>/stat line with `state`, `flags` and the pending signals `pending`.
std::string stat_line(const std::string& name, char state, unsigned long flags, unsigned long pending = 0) {
  std::string line = "4711 (" + name + ") " + state + " 1 4711 4711 0 -1 " + std::to_string(flags);
  for (int field = 10; field <= 30; ++field) line += " 0";
  line += " " + std::to_string(pending) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  return line;
}

TEST(StatSaysLive, OnlyForAProcessThatIsNeitherEndingNorKilled) {
  const struct {
    std::string stat;
    bool live;
  } cases[] = {
      {stat_line("talvero", 'S', 0x400100), true},
      {stat_line("talvero", 'R', 0x400000), true},
      {stat_line("talvero", 'D', 0x400000), true},
      {stat_line("talvero", 'R', 0x400004), false},     // exiting: its memory is being released
      {stat_line("talvero", 'D', 0x404), false},
      {stat_line("talvero", 'Z', 0x400000), false},     // a zombie holds no files
      {stat_line("talvero", 'X', 0), false},
      {stat_line("talvero", 'S', 0x400000, 1u << 8), false},  // SIGKILL pending, not yet exiting
      {stat_line("talvero", 'S', 0x400000, 1u << 14), true},  // SIGTERM pending: it may go on
      {stat_line("a) Z (b", 'S', 0x400000), true},      // a name that looks like fields
      {stat_line("a b) R 1 ", 'Z', 0), false},
      {"", false},
      {"4711 (talvero) S 1 4711", false},  // cut short
      {"4711 talvero S", false},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::stat_says_live(c.stat), c.live) << c.stat;
}

TEST(OnlyEndingHolders, SaysWaitUnlessALiveProcessHoldsTheLock) {
  const std::map<pid_t, std::string> stats = {
      {4711, stat_line("vivo", 'S', 0x400000)},
      {4714, stat_line("muriendo", 'R', 0x400004)},
      {4712, stat_line("zombi", 'Z', 0)},
  };
  const auto stat_of = [&](pid_t pid) {
    const auto found = stats.find(pid);
    return found == stats.end() ? std::string() : found->second;
  };
  const struct {
    const char* locks;
    bool wait;
  } cases[] = {
      {"1: FLOCK  ADVISORY  WRITE 4711 08:01:123456 0 EOF\n", false},
      {"1: FLOCK  ADVISORY  WRITE 4714 08:01:123456 0 EOF\n", true},
      {"1: FLOCK  ADVISORY  WRITE 4712 08:01:123456 0 EOF\n", true},
      {"1: FLOCK  ADVISORY  WRITE 4799 08:01:123456 0 EOF\n", true},  // gone
      {"1: FLOCK  ADVISORY  READ 4714 08:01:123456 0 EOF\n2: FLOCK  ADVISORY  READ 4712 08:01:123456 0 EOF\n", true},
      {"1: FLOCK  ADVISORY  READ 4714 08:01:123456 0 EOF\n2: FLOCK  ADVISORY  READ 4711 08:01:123456 0 EOF\n", false},
      {"1: FLOCK  ADVISORY  WRITE 0 08:01:123456 0 EOF\n", true},      // a holder that can't be looked at
      {"1: FLOCK  ADVISORY  WRITE 4711 08:01:999 0 EOF\n", true},      // let go meanwhile
      {"", true},                                                      // no list to read
      {"1: -> FLOCK  ADVISORY  WRITE 4711 08:01:123456 0 EOF\n", true},  // a live waiter holds nothing
  };
  for (const auto& c : cases) EXPECT_EQ(detail::only_ending_holders(c.locks, kFile, stat_of), c.wait) << c.locks;
}

int open_file(const std::filesystem::path& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

TEST(TakeLock, RefusesALiveHolderAndTakesTheLockOfOneKilledWhileHoldingIt) {
  fixtures::TempFolder tmp;
  const std::filesystem::path path = tmp / "vok_2019.dbf";
  file_bytes::write(path, "x");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open_file(path);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
    // Memory of its own, so that the system takes a moment to tear it down.
    const size_t size = size_t{256} << 20;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) std::memset(memory, 1, size);
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  ASSERT_GT(child, 0);
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  const int fd = open_file(path);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(take_lock(fd, LockMode::Exclusive, path));
  EXPECT_FALSE(take_lock(fd, LockMode::Shared, path));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  EXPECT_TRUE(take_lock(fd, LockMode::Exclusive, path));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));

  // This process through another open of the file is a live holder too.
  const int other = open_file(path);
  EXPECT_FALSE(take_lock(other, LockMode::Shared, path));
  close(other);
  close(fd);
}

}  // namespace
}  // namespace vok::files
