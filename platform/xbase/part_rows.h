#pragma once
// Large result tables written by parts at once: each part makes the rows of its own share
// of the table in a small block and writes them at their place among the table's rows, so
// that making rows never waits for the writing of another part's.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/table_writer.h"

namespace vok::xbase {

// The blocks the parts of one table make, written by whichever part finds the file free: a
// part that fills a block queues it and goes on making rows in a block of its own, while the
// part that writes writes every block queued meanwhile. The file then never waits for a
// sleeping thread to wake for its turn.
class BlockQueue {
 public:
  struct Block {
    std::string bytes;
    size_t used = 0;  // bytes of `bytes` in use
    uint32_t at = 0;  // where the block's first row goes among the writer's reserved rows
    bool queued = false;
  };
  explicit BlockQueue(TableWriter& writer) : writer_(writer) {}
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;
  // Queues `block` and, when no part is writing, writes the queued blocks.
  void submit(Block& block);
  // Waits until `block` is no longer queued; throws what writing a block threw, once one did.
  void wait_written(const Block& block);
  // The same, throwing nothing: for a part that ends on an error of its own.
  void wait_written_quietly(const Block& block);

 private:
  void write_queued();

  TableWriter& writer_;
  std::mutex mutex_;  // guards what follows and the blocks' `queued`
  std::condition_variable written_;
  std::deque<Block*> queue_;
  bool writing_ = false;  // a part is writing the queued blocks
  std::exception_ptr failed_;
};

// The rows one part of a table makes when the table is written by parts at once
// (write_by_parts): assembled in place in a block of the part's own, small enough to stay
// in the processor's cache, and written at the part's place among the table's rows.
class PartRows {
 public:
  // The part's rows are the writer's reserved rows from `first` on, written through `queue`;
  // `rows`, when known, how many the part makes: a small part's block holds them and no more.
  PartRows(TableWriter& writer, BlockQueue& queue, uint32_t first, std::optional<uint32_t> rows = std::nullopt);
  PartRows(const PartRows&) = delete;
  PartRows& operator=(const PartRows&) = delete;
  ~PartRows();
  // A fresh output row, to fill whole. Throws what writing a block threw.
  char* next() {
    if (block_->used == block_->bytes.size()) next_block();
    char* out = block_->bytes.data() + block_->used;
    block_->used += length_;
    return out;
  }
  // A fresh output row holding `model` (a whole record of the writer's table), to fill.
  char* next(const std::string& model) { return static_cast<char*>(std::memcpy(next(), model.data(), length_)); }
  // Makes the next rows the reserved rows from `at` on (write_runs_by_parts); a run that
  // follows the rows made so far goes on in the same block.
  void move_to(uint32_t at) {
    if (at == at_ + block_->used / length_) return;
    if (block_->used != 0) next_block();
    at_ = at;
  }
  // Writes the rows still in the block; returns how many rows the part made.
  uint32_t finish();

 private:
  // Queues the full block and makes the next rows in the other one.
  void next_block();
  void submit();

  BlockQueue& queue_;
  size_t length_;
  std::array<BlockQueue::Block, 2> blocks_;
  BlockQueue::Block* block_ = &blocks_[0];  // the block being filled
  size_t block_bytes_;  // of each block, given it when its first row is made
  uint32_t at_;  // where the next block's first row goes among the reserved rows
  uint32_t made_ = 0;
};

// The rows of `writer`'s table made as runs of rows at places of their own, by parts that
// may come one by one: each makes its runs through a PartRows of its own, calling
// PartRows::move_to() before each run. Every row must be made once, by one part.
class RunsWriting {
 public:
  // Reserves the table's `rows` rows.
  RunsWriting(TableWriter& writer, uint32_t rows) : writer_(writer), rows_(rows), queue_(writer) {
    writer.reserve_rows(rows);
  }
  // One part: fill(PartRows&) makes its runs. Safe on several threads at once. Throws what
  // `fill` or writing threw.
  template <class Fill>
  void part(Fill&& fill) {
    PartRows made(writer_, queue_, 0);
    fill(made);
    made_ += made.finish();
  }
  // Once every part has ended: throws std::logic_error when they made other than the rows reserved.
  void check() const {
    if (made_ != rows_) throw std::logic_error("the parts made other rows than the table holds");
  }

 private:
  TableWriter& writer_;
  uint32_t rows_;
  BlockQueue queue_;
  std::atomic<uint64_t> made_ = 0;
};

// Writes `rows` rows of `writer`'s table by `parts` parts at once (RunsWriting):
// fill(part, PartRows&) makes part `part`'s runs. Throws what a part threw, and
// std::logic_error when the parts made other than `rows` rows.
template <class Fill>
void write_runs_by_parts(TableWriter& writer, uint32_t rows, size_t parts, Fill&& fill) {
  RunsWriting writing(writer, rows);
  run_parts(parts, [&](size_t part) { writing.part([&](PartRows& made) { fill(part, made); }); });
  writing.check();
}

// The parts a large table of `bytes` bytes is written by: one per few tens of megabytes, so
// that the largest tables, written beside one another, end at about the same time.
size_t parts_for_bytes(uint64_t bytes);

// Writes the rows of `writer`'s table by `parts` parts at once, in part order: count(part)
// is how many rows part `part` makes, fill(part, PartRows&) makes them. Throws what a part
// threw, and std::logic_error when a part made other rows than it counted.
template <class Count, class Fill>
void write_by_parts(TableWriter& writer, size_t parts, Count&& count, Fill&& fill) {
  std::vector<PartState<uint32_t>> counts(parts);
  run_parts(parts, [&](size_t part) { counts[part].state = count(part); });
  std::vector<uint32_t> first(parts + 1, 0);
  for (size_t part = 0; part < parts; ++part) {
    const uint64_t next = uint64_t{first[part]} + counts[part].state;
    if (next > UINT32_MAX) throw dbf::TableError(writer.new_path(), "the table can't hold more records");
    first[part + 1] = static_cast<uint32_t>(next);
  }
  writer.reserve_rows(first[parts]);
  BlockQueue queue(writer);
  run_parts(parts, [&](size_t part) {
    PartRows rows(writer, queue, first[part], counts[part].state);
    fill(part, rows);
    if (rows.finish() != counts[part].state) throw std::logic_error("a part made other rows than it counted");
  });
}

}  // namespace vok::xbase
