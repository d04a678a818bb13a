#pragma once
// Several table files changed as one: after an error, a kill or a power cut at any moment,
// either every file is as it was before, byte for byte, or every change is in place.
//
// Two kinds of change take part:
//  - a file replaced whole: its new content is written under a name beside it
//    (replacement()) and renamed over it at commit;
//  - rows appended to a table: they are staged after its counted rows (Table::stage_rows())
//    and counted at commit.
// A journal file records, before a table is touched, its length and the bytes after its
// counted rows (the end-of-file marker), and the names of the files written beside; commit
// records the decision in it. A transaction that did not reach its decision is undone, one
// that did is completed: by the transaction itself, or by recover() when the process ended
// first.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::dbf {

class Transaction {
 public:
  // Starts a transaction journalled in `journal`. A journal that an ended process left
  // there is recovered first. Throws TableError when the journal can't be written, or the
  // left one can't be recovered.
  // A second transaction of this process on the same journal is refused (TableError).
  // REQUIRES: no other process uses `journal` at the same time (the program holds the lock
  // of its folder).
  explicit Transaction(std::filesystem::path journal);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // Without commit(), undoes everything (rollback()). When even that fails, the journal
  // stays for recover().
  ~Transaction();

  // The name to write the new content of `dest` under, beside it and unique to this
  // process; renamed over `dest` at commit, removed when the transaction is undone. The
  // same `dest` gives the same name again. Throws TableError when the journal can't be
  // written.
  std::filesystem::path replacement(const std::filesystem::path& dest);
  // Where the content of `dest` stands within the transaction: its replacement when one was
  // asked for and exists, `dest` otherwise.
  std::filesystem::path current(const std::filesystem::path& dest) const;

  // `table` gets staged rows in this transaction: its length and the bytes after its
  // counted rows are recorded, durably, before any row is staged. Those bytes are kept in
  // the journal, so this is for a table whose file ends soon after its rows (the
  // end-of-file marker).
  // REQUIRES: `table` is open for writing, has no staged rows yet, gets no other write but
  // stage_rows() and stays open until commit() returns.
  void stage_on(Table& table);

  // Makes every replacement and staged row durable, records the decision, then puts the
  // replacements in place, counts the staged rows and removes the journal. Throws
  // TableError: when the decision could not be recorded everything is undone before the
  // error leaves; after it, what is left is completed by recover() at the next start.
  // REQUIRES: every replacement has been written whole and closed; not committed yet.
  void commit();

  // Calls `hook` after each step of commit() from the decision on (the decision recorded,
  // each replacement put in place, each table's rows counted), so that a test can end the
  // process there as a kill would.
  void after_each_commit_step(std::function<void()> hook) { step_hook_ = std::move(hook); }

  // Cuts the staged rows off, puts back the bytes that followed the counted rows, removes
  // the replacements, then the journal. Throws TableError when a file can't be put back;
  // the journal then stays for recover(). Nothing happens once commit() has recorded its
  // decision.
  void rollback();

  // Finishes what the journal of an ended process says: undoes a transaction that had not
  // recorded its decision, completes one that had; then removes the journal. False when
  // there is no journal. Throws TableError when a file can't be put back or completed; the
  // journal then stays.
  // REQUIRES: no transaction works on the journal.
  static bool recover(const std::filesystem::path& journal);

  // What the journal records of one change.
  struct Entry {
    enum class Kind { Replace, Stage } kind = Kind::Replace;
    std::filesystem::path path;     // the file changed
    std::filesystem::path beside;   // Replace: the new content
    uint64_t counted_end = 0;       // Stage: where the counted rows end
    std::string tail;               // Stage: the bytes from there to the end of the file
    Table* table = nullptr;         // Stage: the open table (this process only)
    uint32_t final_count = 0;       // Stage, once decided: the record count after commit
    uint64_t final_end = 0;         // Stage, once decided: where the rows then end
  };

 private:
  void open_journal();
  void forget_journal() const;
  void append_line(const std::string& line, bool durable);
  void finish();
  void step_done() const {
    if (step_hook_) step_hook_();
  }

  std::filesystem::path journal_;
  int fd_ = -1;  // the journal, open for appending
  std::vector<Entry> entries_;
  bool done_ = false;
  bool decided_ = false;  // the decision is in the journal
  std::function<void()> step_hook_;
};

}  // namespace vok::dbf
