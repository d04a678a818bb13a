#pragma once
// The record pass of a general report: ladata's records in stored order, those that the
// period and scope of SetFilterX take (deleted records skipped), each visited once, with
// the progress text shown every 2,000 visited records. The pass runs in blocks on several
// threads (xbase::scan_blocks) and its memory stays bounded whatever the table's size;
// the user still sees the sequential pass it stands for: every status text, the progress
// texts and those the visits leave, is shown on the calling thread in record order.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/ui/user_interface.h"
#include "platform/xbase/block_scan.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero {

// The pass shows its progress after every this many visited records.
inline constexpr uint32_t kProgressEvery = 2000;

// "- Contabilizando registros: ", `visited` right-aligned in 8 characters, `of` (" de ",
// or ". de " in r_gene12), `total` right-aligned in 8 and " registros.".
std::string progress_text(uint32_t visited, std::string_view of, uint32_t total);

// One record of the pass as a visit sees it.
struct PassRecord {
  dbf::Row row;
  uint32_t establishment;  // selection.establishment(row)
  bool in_scope;           // in the period and the scope: one of the pass's visits
};

struct RecordPassOptions {
  // Threads that visit at once, at least 1.
  size_t threads = 1;
  // Records read and visited as one block (xbase::BlockScanOptions).
  uint32_t block_rows = xbase::BlockScanOptions().block_rows;
  // The progress text's words between the counts: " de ", or ". de " in r_gene12.
  std::string_view of = " de ";
  // Also hand the records of the period outside the scope to the visit (in_scope false),
  // for counts that serve other scopes too; they are no visits of the pass.
  bool outside_scope = false;
};

// What the visits of one block of records leave for the status window. Blocks of
// different threads keep their notes on cache lines of their own.
class alignas(128) VisitNotes {
 public:
  // Shows `text` in the status window after the record being visited (and after its
  // progress text, when it has one). REQUIRES: the record is in the scope.
  void status(std::string text) { texts_.emplace_back(visited_, std::move(text)); }

 private:
  friend class PassProgress;
  template <class Visit>
  friend void run_record_pass(ui::UserInterface&, const dbf::Table&, const RecordSelection&,
                              const RecordPassOptions&, Visit&&);

  uint32_t visited_ = 0;                                   // visits in the block so far
  std::vector<std::pair<uint32_t, std::string>> texts_;  // the visit count of the record, the text
};

// Shows a pass's status texts block by block, in order.
class PassProgress {
 public:
  // `total`: the table's record count, all rows.
  PassProgress(ui::UserInterface& ui, std::string_view of, uint32_t total) : ui_(ui), of_(of), total_(total) {}
  // The texts of the next block: the progress texts of its visits and the texts they left.
  void show(const VisitNotes& block);
  // The progress texts of `visits` more visits that left no texts.
  void show_visits(uint64_t visits);

 private:
  // Shows the progress texts up to the visit numbered `visited` of the pass.
  void progress_to(uint64_t visited);

  ui::UserInterface& ui_;
  std::string of_;
  uint32_t total_;
  uint64_t visited_ = 0;                 // visits of the blocks shown
  uint64_t next_text_ = kProgressEvery;  // the visit count of the next progress text
};

// Calls visit(worker, record, notes) for every record of `records` that is not deleted and
// lies in the period and the scope of `selection` (and, with options.outside_scope, in the
// period only), in stored order within each block. The visits run on options.threads
// threads at once, `worker` (0 .. threads - 1) telling them apart, for counts of each
// thread's own that the caller adds up after the pass; a visit must not depend on the
// visits before it. Status texts go to `ui` in record order, as described above. An
// exception of a visit (or of `ui`) ends the pass and goes on once every thread has ended.
// REQUIRES: nothing writes to `records` during the pass.
template <class Visit>
void run_record_pass(ui::UserInterface& ui, const dbf::Table& records, const RecordSelection& selection,
                     const RecordPassOptions& options, Visit&& visit) {
  PassProgress progress(ui, options.of, records.record_count());
  xbase::scan_blocks<VisitNotes>(
      records, {.threads = options.threads, .block_rows = options.block_rows},
      [&](size_t worker, const xbase::RowBlock& block, VisitNotes& notes) {
        notes.visited_ = 0;
        notes.texts_.clear();
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || !selection.in_period(row)) continue;
          const uint32_t establishment = selection.establishment(row);
          const bool in_scope = selection.in_scope(row, establishment);
          if (!in_scope && !options.outside_scope) continue;
          if (in_scope) ++notes.visited_;
          visit(worker, PassRecord{row, establishment, in_scope}, notes);
        }
      },
      [&](const VisitNotes& notes) { progress.show(notes); });
}

}  // namespace vok::talvero
