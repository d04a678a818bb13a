// Names of files written beside, the removal of left-over ones, and the folder lock.

#include "platform/files/beside.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files/file_ops.h"
#include "platform/files/folder_lock.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

namespace fs = std::filesystem;

TEST(BesideName, IsUniqueAndRecognisedWhereOthersAreNot) {
  // Two names for the same target must differ, or one pending write would overwrite the other.
  const fs::path a = beside_path("/x/vok_2019.dbf");
  const fs::path b = beside_path("/x/vok_2019.dbf");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), "/x");
  EXPECT_TRUE(is_beside_name(a.filename().string()));
  const struct {
    const char* name;
    // A name needs something before the ".~" and one of the accepted endings after it: digits,
    // underscore, digits; the word new; or copy with digits, hyphen, digits. Near misses such as
    // a.~copy1_2 are refused, which keeps a user's notas.~txt from being deleted as a leftover.
    bool beside;
  } cases[] = {
      {"vok_2019.dbf.~123_4", true},   {"mstrpers.idx.~new.~77_0", true}, {"capitulo.dbf.~new", true},
      {"talvero.mem.~copy12-3", true}, {"vok_2019.dbf", false},          {"notas.~txt", false},
      {".~1_2", false},                {"a.~12_", false},                {"a.~x1_2", false},
      {"a.~copy1_2", false},           {"~ABC1234.tmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_beside_name(c.name), c.beside) << c.name;
}

TEST(RemoveLeftovers, RemovesOnlyTheProgramsOwnNames) {
  fixtures::TempFolder tmp;
  for (const char* name : {"vok_2019.dbf", "vok_2019.dbf.~123_4", "cod_2019.dbf.~new", "notas.txt", "~X.tmp"})
    file_bytes::write(tmp / name, "x");
  fs::create_directories(tmp / "sub.dbf.~1_1");  // a folder, whatever its name
  // The callback adds names to the built-in patterns; here it accounts for ~X.tmp, the third file
  // removed.
  const std::vector<std::string> removed =
      remove_leftovers(tmp.path(), [](std::string_view name) { return name == "~X.tmp"; });
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_EQ(list_folder(tmp.path()), (std::vector<std::string>{"notas.txt", "sub.dbf.~1_1", "vok_2019.dbf"}));
  // A missing folder counts as one with nothing to remove.
  EXPECT_TRUE(remove_leftovers(tmp / "missing").empty());
}

TEST(FolderLock, KeepsASecondHolderOutUntilReleased) {
  fixtures::TempFolder tmp;
  std::optional<FolderLock> first = FolderLock::take(tmp.path(), "p.lck");
  ASSERT_TRUE(first);
  // Another process finds the folder taken.
  const pid_t child = fork();
  // Exit code 0 means the lock was refused. _exit() skips destructors, so the child doesn't delete
  // the folder the parent still uses.
  if (child == 0) _exit(FolderLock::take(tmp.path(), "p.lck") ? 1 : 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Must come before the next take(), which would otherwise meet this process's own lock.
  first.reset();
  EXPECT_TRUE(FolderLock::take(tmp.path(), "p.lck"));
}

}  // namespace
}  // namespace vok::files
