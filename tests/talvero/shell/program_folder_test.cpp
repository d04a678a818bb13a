// Taking the program folder: one run at a time, a killed run's transaction finished and
// its temporary files removed, nothing else touched.

#include "talvero/shell/program_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dbf/transaction.h"
#include "platform/files/file_ops.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// Each name tries one condition of the cleanup: the form of the temporary name and the folder it
// lies in. Both lists are written before the folder is opened, since the cleanup happens during
// that call.
TEST(OpenProgramFolder, RemovesOnlyWhatAKilledRunLeft) {
  fixtures::TempFolder tmp;
  const fs::path root = tmp.path();
  const std::vector<std::string> left = {"talvero.mem.~41_0", "Datos/mstrpers.idx.~new.~41_3", "Datos/capitulo.dbf.~new",
                                         "Temp/~7QK2Z0A.tmp", "2019/vok_2019.dbf.~41_1"};
  // These are near misses. The names in Temp differ from the removable one by lower case or by
  // being too short, Plantillas and VOKDAT are not cleaned, and 20190 has five digits and so is no
  // year folder.
  const std::vector<std::string> kept = {"talvero.mem",       "Datos/capitulo.dbf", "Temp/Libro1.xlsx",
                                         "Temp/~7qk2z0a.tmp", "Temp/~ABC.tmp",      "2019/vok_2019.dbf",
                                         "Plantillas/x.xlsx.~41_2", "VOKDAT/voka0319.dbf.~41_5", "20190/a.dbf.~41_6"};
  for (const std::string& name : left) file_bytes::write(root / name, "x");
  for (const std::string& name : kept) file_bytes::write(root / name, "x");

  const std::optional<files::FolderLock> lock = open_program_folder(root);
  ASSERT_TRUE(lock);
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(root / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(root / name)) << name;
}

TEST(OpenProgramFolder, FinishesTheTransactionAKilledRunLeft) {
  fixtures::TempFolder tmp;
  file_bytes::write(tmp / "Datos" / "etareo.idx", "old");
  // A child process stands for the killed run. It leaves through _exit, which runs no destructors,
  // so the transaction can neither commit nor tidy up and its journal stays on disk.
  const pid_t child = fork();
  if (child == 0) {
    dbf::Transaction tx(tmp / std::string(kJournalFileName));
    file_bytes::write(tx.replacement(tmp / "Datos" / "etareo.idx"), "new");
    _exit(0);  // killed before the commit
  }
  int status = 0;
  // The child must be over before the folder is opened, or its files might not be written yet.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(open_program_folder(tmp.path()));
  // An uncommitted transaction is undone: the replacement holding "new" is gone, the original
  // still reads "old", and the journal is removed.
  EXPECT_EQ(files::list_folder(tmp / "Datos"), std::vector<std::string>{"etareo.idx"});
  EXPECT_EQ(file_bytes::read(tmp / "Datos" / "etareo.idx"), "old");
  EXPECT_FALSE(fs::exists(tmp / std::string(kJournalFileName)));
}

TEST(OpenProgramFolder, ASecondRunFindsTheFolderInUseAndTouchesNothing) {
  fixtures::TempFolder tmp;
  // The lock lasts as long as this object, so it has to be kept in a variable while the child
  // tries the folder.
  const std::optional<files::FolderLock> first = open_program_folder(tmp.path());
  ASSERT_TRUE(first);
  // Written after the first opening, which would have removed it. If it survives, the refused
  // second run did no cleanup.
  file_bytes::write(tmp / "vok.dbf.~9_9", "x");
  const pid_t child = fork();
  // A failed check inside the child would not reach this process, so the exit code carries the
  // result: 0 when the folder was refused, 1 when it was taken.
  if (child == 0) _exit(open_program_folder(tmp.path()) ? 1 : 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(tmp / "vok.dbf.~9_9"));
  EXPECT_EQ(folder_in_use_text("/p"), "La carpeta /p está en uso por otra sesión del programa");
}

}  // namespace
}  // namespace vok::talvero
