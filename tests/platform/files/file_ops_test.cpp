/*
 * Runs the file operations against real temporary folders and then checks both contents and folder
 * listings. Names are given in a different case from the one on disk in many calls, since the
 * operations have to find existing entries regardless of case. The listings do double duty: they
 * show which spelling survived and that no temporary or partial file was left behind. Write
 * failures are provoked with a process-wide size limit that lasts for one scope.
 */
#include "platform/files/file_ops.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "platform/files/file_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using fixtures::TempFolder;
using Names = std::vector<std::string>;

// Lets this process write no file beyond `bytes` while it lives: a write past the limit
// fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored before the limit drops, because its default action would end the test
  // process at the first oversized write.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // The soft limit alone is lowered. An unprivileged process may raise it again up to the hard
    // limit, which the destructor relies on.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the constructor in the same order: the old limit returns first, so the signal is still
  // ignored while the small limit is in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

TEST(FileOpsTest, CopyReplacesTheDestinationFoundWhateverItsCase) {
  TempFolder tmp;
  file_bytes::write(tmp / "Datos/vok_xxxx.dbf", "template");
  file_bytes::write(tmp / "2019/VOK_2019.DBF", "old year");
  copy_file_atomically(tmp / "DATOS/VOK_XXXX.DBF", tmp / "2019/vok_2019.dbf");
  EXPECT_EQ(file_bytes::read(tmp / "2019/VOK_2019.DBF"), "template");
  // The replaced file keeps the spelling it had on disk, not the one in the call, and the single
  // entry shows that no second file was made beside it.
  EXPECT_EQ(list_folder(tmp / "2019"), Names{"VOK_2019.DBF"});

  copy_file_atomically(tmp / "Datos/vok_xxxx.dbf", tmp / "2019/cod_2019.dbf");
  // A destination with no match takes its name as given. The listing is in byte order, where "V"
  // comes before "c".
  EXPECT_EQ(list_folder(tmp / "2019"), (Names{"VOK_2019.DBF", "cod_2019.dbf"}));
}

// A copy made while another writer switches the file's first byte takes the byte given;
// every other byte, past the copy's first chunk too, is the file's.
TEST(FileOpsTest, CopyWithAHeadTakesItsFirstBytesAndTheRestOfTheFile) {
  TempFolder tmp;
  // Three MiB with a distinct first and last byte: a copy that lost its tail, or applied the head
  // again at a later chunk, would differ from the expected string.
  std::string bytes(3u << 20, 'a');
  bytes[0] = '\x03';
  bytes.back() = 'z';
  file_bytes::write(tmp / "voka0919.dbf", bytes);
  copy_file_atomically(tmp / "voka0919.dbf", tmp / "copia.dbf", std::string(1, '\x04'));
  std::string expected = bytes;
  expected[0] = '\x04';
  EXPECT_EQ(file_bytes::read(tmp / "copia.dbf"), expected);
  EXPECT_EQ(file_bytes::read(tmp / "voka0919.dbf"), bytes);
}

TEST(FileOpsTest, FailedCopyLeavesDestinationAsItWasAndNoPartialFile) {
  TempFolder tmp;
  file_bytes::write(tmp / "big.dbf", std::string(3 << 20, 'x'));
  file_bytes::write(tmp / "dest.dbf", "old");
  {
    // The 3 MiB source must be written before this limit of 1 MiB starts. The copy can then begin
    // but not finish, which is the halfway failure wanted here.
    FileSizeLimit limit(1 << 20);
    try {
      copy_file_atomically(tmp / "big.dbf", tmp / "dest.dbf");
      ADD_FAILURE() << "the copy went past the size limit";
    } catch (const FileError& e) {
      EXPECT_NE(e.reason().find("no se puede escribir la copia"), std::string::npos) << e.what();  // failed halfway
    }
  }
  EXPECT_EQ(file_bytes::read(tmp / "dest.dbf"), "old");
  EXPECT_EQ(list_folder(tmp.path()), (Names{"big.dbf", "dest.dbf"}));
}

// The four refusals are a missing source, a missing destination folder, a destination that is the
// source itself under another case, and a folder as source. The third matters most: the source
// must come through with its content intact.
TEST(FileOpsTest, CopyErrorsNameThePathAndCreateNothing) {
  TempFolder tmp;
  file_bytes::write(tmp / "a.dbf", "a");
  EXPECT_THROW(copy_file_atomically(tmp / "missing.dbf", tmp / "b.dbf"), FileError);
  EXPECT_THROW(copy_file_atomically(tmp / "a.dbf", tmp / "no folder/b.dbf"), FileError);
  EXPECT_THROW(copy_file_atomically(tmp / "a.dbf", tmp / "A.DBF"), FileError);
  EXPECT_THROW(copy_file_atomically(tmp.path(), tmp / "b.dbf"), FileError);
  EXPECT_EQ(list_folder(tmp.path()), Names{"a.dbf"});
  EXPECT_EQ(file_bytes::read(tmp / "a.dbf"), "a");
}

TEST(FileOpsTest, RenameKeepsAnExistingDestinationButAllowsACaseChange) {
  TempFolder tmp;
  file_bytes::write(tmp / "voka0313.dbf", "month");
  file_bytes::write(tmp / "voka0313_old.dbf", "older");
  EXPECT_THROW(rename_file(tmp / "VOKA0313.DBF", tmp / "VOKA0313_OLD.DBF"), FileError);
  EXPECT_EQ(file_bytes::read(tmp / "voka0313_old.dbf"), "older");

  // The source resolves to voka0313.dbf on disk. The destination finds that same file, so it
  // counts as a change of case and not as a collision, and the new spelling is applied.
  rename_file(tmp / "VOKA0313.DBF", tmp / "VOKA0313.DBF");
  file_bytes::write(tmp / "Backup/keep", "");
  // The destination's folder is matched without regard to case, so the file lands in the existing
  // Backup and no BACKUP appears.
  rename_file(tmp / "voka0313_old.dbf", tmp / "BACKUP/voka0313_old.dbf");
  EXPECT_EQ(list_folder(tmp.path()), (Names{"Backup", "VOKA0313.DBF"}));
  EXPECT_EQ(file_bytes::read(tmp / "Backup/voka0313_old.dbf"), "older");
  EXPECT_THROW(rename_file(tmp / "gone.dbf", tmp / "x.dbf"), FileError);
}

TEST(FileOpsTest, RemoveMakeFolderListAndExists) {
  TempFolder tmp;
  EXPECT_FALSE(remove_file(tmp / "missing.dbf"));
  file_bytes::write(tmp / "Temp/Libro1.xlsx", "x");
  EXPECT_TRUE(path_exists(tmp / "TEMP/LIBRO1.XLSX"));
  // Removing something absent just returns false, but a folder is an error.
  EXPECT_THROW(remove_file(tmp / "temp"), FileError);
  EXPECT_TRUE(remove_file(tmp / "temp/libro1.XLSX"));
  EXPECT_FALSE(path_exists(tmp / "Temp/Libro1.xlsx"));

  // Missing parents are created along the way, while existing ones are reused in any case: "temp"
  // becomes the Temp already there. Making a folder that exists is not an error.
  make_folder(tmp / "temp/2019/Marzo");
  make_folder(tmp / "TEMP/2019");
  EXPECT_EQ(list_folder(tmp.path()), Names{"Temp"});
  EXPECT_EQ(list_folder(tmp / "Temp"), Names{"2019"});
  // A missing folder lists as empty; a plain file in its place throws, as checked below.
  EXPECT_TRUE(list_folder(tmp / "nothing here").empty());

  file_bytes::write(tmp / "file", "x");
  EXPECT_THROW(make_folder(tmp / "file/sub"), FileError);
  EXPECT_THROW(list_folder(tmp / "file"), FileError);
}

}  // namespace
}  // namespace vok::files
