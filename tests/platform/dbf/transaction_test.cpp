// Several files changed as one: after an interruption at any step, recovery leaves all of
// them as before or all as after, byte for byte.

#include "platform/dbf/transaction.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/files/file_ops.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::dbf {
namespace {

namespace fs = std::filesystem;

const std::vector<FieldDef> kFields = {FieldDef::character("codigo", 6), FieldDef::numeric("valor", 4)};

void write_table(const fs::path& path, const std::vector<std::string>& codes) {
  Table t = Table::create(path, kFields);
  std::vector<RecordBuffer> rows;
  for (const std::string& code : codes) {
    RecordBuffer r = t.blank_record();
    r.set_text(t.field("codigo"), code);
    rows.push_back(r);
  }
  t.append_all(rows);
}

std::string rows_of(const Table& t, const std::vector<std::string>& codes) {
  std::string rows;
  for (const std::string& code : codes) {
    RecordBuffer r = t.blank_record();
    r.set_text(t.field("codigo"), code);
    rows += r.bytes();
  }
  return rows;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_bytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : files::list_folder(folder)) files[name] = file_bytes::read(folder / name);
  return files;
}

// A folder with a table that gets staged rows (year.dbf), one that is replaced whole
// (catalog.dbf) and one that the transaction creates (new.idx).
struct Folder {
  Folder() {
    fs::create_directories(data());
    write_table(data() / "year.dbf", {"JAN", "FEB"});
    write_table(data() / "catalog.dbf", {"OLD"});
  }
  fs::path data() const { return tmp / "data"; }
  fs::path journal() const { return tmp / "talvero.jrn"; }

  // Makes every change; the caller commits or not.
  void change(Transaction& tx, Table& year) const {
    tx.stage_on(year);
    year.stage_rows(rows_of(year, {"MAR1", "MAR2"}));
    write_table(tx.replacement(data() / "catalog.dbf"), {"NEW1", "NEW2"});
    file_bytes::write(tx.replacement(data() / "new.idx"), "index");
  }

  fixtures::TempFolder tmp;
};

// The folder's bytes after a clean commit of the change.
std::map<std::string, std::string> committed_bytes() {
  Folder f;
  Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
  Transaction tx(f.journal());
  f.change(tx, year);
  tx.commit();
  return folder_bytes(f.data());
}

// Runs `work` in a child process; `work` ends it with _exit(), which undoes nothing, as a
// kill would.
void in_killed_child(const std::function<void()>& work) {
  const int status = fixtures::child_status(work);
  ASSERT_TRUE(WIFEXITED(status));
}

// A process that made every change and was killed before it committed.
void killed_before_the_commit(const Folder& f) {
  in_killed_child([&] {
    Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
    Transaction tx(f.journal());
    f.change(tx, year);
    _exit(0);  // with everything open and nothing undone
  });
}

TEST(Transaction, CommitsEveryChangeAndRollsThemAllBack) {
  Folder f;
  const auto before = folder_bytes(f.data());
  {
    Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
    Transaction tx(f.journal());
    f.change(tx, year);
    EXPECT_EQ(tx.current(f.data() / "catalog.dbf"), tx.replacement(f.data() / "catalog.dbf"));
    EXPECT_EQ(tx.current(f.data() / "other.dbf"), f.data() / "other.dbf");
    // The open journal is no ended process's: it is neither recovered nor shared.
    EXPECT_THROW(Transaction::recover(f.journal()), TableError);
    EXPECT_THROW(Transaction{f.journal()}, TableError);
  }  // not committed
  EXPECT_EQ(folder_bytes(f.data()), before);
  EXPECT_FALSE(fs::exists(f.journal()));

  Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
  Transaction tx(f.journal());
  f.change(tx, year);
  tx.commit();
  EXPECT_EQ(year.record_count(), 4u);
  EXPECT_EQ(Table::open(f.data() / "catalog.dbf", Access::ReadOnly).record_count(), 2u);
  EXPECT_EQ(folder_bytes(f.data()), committed_bytes());
  EXPECT_FALSE(fs::exists(f.journal()));
}

TEST(Transaction, AKillBeforeTheDecisionIsUndoneByteForByte) {
  Folder f;
  const auto before = folder_bytes(f.data());
  killed_before_the_commit(f);
  ASSERT_TRUE(fs::exists(f.journal()));
  EXPECT_NE(folder_bytes(f.data()), before);  // staged rows past the end, files beside

  EXPECT_TRUE(Transaction::recover(f.journal()));
  EXPECT_EQ(folder_bytes(f.data()), before);
  EXPECT_FALSE(fs::exists(f.journal()));
  EXPECT_FALSE(Transaction::recover(f.journal()));
}

TEST(Transaction, AKillAtAnyStepAfterTheDecisionIsCompleted) {
  const auto after = committed_bytes();
  // The decision, two replacements put in place, one table counted.
  for (int kill_at = 0; kill_at < 4; ++kill_at) {
    SCOPED_TRACE(kill_at);
    Folder f;
    in_killed_child([&] {
      Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
      Transaction tx(f.journal());
      f.change(tx, year);
      int step = 0;
      tx.after_each_commit_step([&] {
        if (step++ == kill_at) _exit(0);
      });
      tx.commit();
    });
    ASSERT_TRUE(fs::exists(f.journal()));
    // The next transaction finds the journal and finishes it first.
    { Transaction next(f.journal()); }
    EXPECT_EQ(folder_bytes(f.data()), after);
    EXPECT_FALSE(fs::exists(f.journal()));
  }
}

TEST(Transaction, AFailureAfterTheDecisionIsCompletedNotUndone) {
  const auto after = committed_bytes();
  Folder f;
  {
    Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
    Transaction tx(f.journal());
    f.change(tx, year);
    int step = 0;
    tx.after_each_commit_step([&] {
      if (step++ == 1) throw TableError(f.data() / "catalog.dbf", "can't put the new file in place");
    });
    tx.commit();  // completed from the journal
  }
  EXPECT_EQ(folder_bytes(f.data()), after);
  EXPECT_FALSE(fs::exists(f.journal()));
}

TEST(Transaction, AFailedCommitLeavesEverythingAsBefore) {
  Folder f;
  const auto before = folder_bytes(f.data());
  Table year = Table::open(f.data() / "year.dbf", Access::Exclusive);
  Transaction tx(f.journal());
  f.change(tx, year);
  tx.replacement(f.data() / "never.dbf");  // asked for, never written
  EXPECT_THROW(tx.commit(), TableError);
  EXPECT_EQ(folder_bytes(f.data()), before);
  EXPECT_FALSE(fs::exists(f.journal()));
}

TEST(Transaction, ADamagedJournalEndIsReadAsNotDecided) {
  Folder f;
  const auto before = folder_bytes(f.data());
  killed_before_the_commit(f);
  // A decision torn halfway through its line.
  file_bytes::write(f.journal(), file_bytes::read(f.journal()) + "commit\t4\t1");
  EXPECT_TRUE(Transaction::recover(f.journal()));
  EXPECT_EQ(folder_bytes(f.data()), before);
}

}  // namespace
}  // namespace vok::dbf
