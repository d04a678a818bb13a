#pragma once
// A table's rows scanned in blocks on several threads, each block's result handed to the
// calling thread in row order: for passes over millions of rows whose work on one row does
// not depend on the rows before it, but whose messages must come out in row order.
//
//   xbase::scan_blocks<Notes>(table, {.threads = xbase::worker_count()},
//       [&](size_t worker, const xbase::RowBlock& block, Notes& notes) { ... },   // any thread
//       [&](Notes& notes) { ... });                                               // this thread, in order

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase {

struct BlockScanOptions {
  // Threads that scan, at least 1 (the calling thread only delivers).
  size_t threads = 1;
  // Rows per block, at least 1. Each thread reads a block at a time into a buffer of its
  // own (dbf::Table::read_rows), so that the scan's memory is the threads' buffers, not the
  // table.
  uint32_t block_rows = 4096;
};

// Rows [first(), first() + count()) of a table, their bytes laid end to end.
class RowBlock {
 public:
  RowBlock(const char* data, uint16_t record_length, uint32_t first, uint32_t count)
      : data_(data), record_length_(record_length), first_(first), count_(count) {}

  uint32_t first() const { return first_; }
  uint32_t count() const { return count_; }
  // The block's i-th row, row number first() + i. REQUIRES: i < count().
  dbf::Row row(uint32_t i) const { return dbf::Row(data_ + static_cast<size_t>(i) * record_length_, first_ + i); }

 private:
  const char* data_;
  uint16_t record_length_;
  uint32_t first_;
  uint32_t count_;
};

// Blocks that may be scanned ahead of the one delivered next, per thread: enough that a
// thread the system holds back for a while does not stop the others.
inline constexpr size_t kResultsPerThread = 8;

// Makes items 0 .. items - 1 with make(worker, item, slot) on up to `threads` threads, in any
// order but none more than `slots` items ahead of the delivering, and hands each to
// deliver(item, slot) on the calling thread in item order, as soon as it and every one
// before it are made; slots are numbered 0 .. slots - 1 and reused. `before_delivery`, if
// given, runs on the calling thread once the threads have started (also when there are no
// items). When make(), deliver() or before_delivery() throws, no further item starts, and once
// every thread has ended the exception of the lowest-numbered item that failed is rethrown
// (before_delivery's counts as the first item's).
void run_in_order(size_t items, size_t threads, size_t slots,
                  const std::function<void(size_t worker, size_t item, size_t slot)>& make,
                  const std::function<void(size_t item, size_t slot)>& deliver,
                  const std::function<void()>& before_delivery = {});

namespace detail {
// Runs scan(worker, block, slot) for every block on the scanning threads and deliver(slot)
// on the calling thread in block order; slots are numbered 0 .. slot_count - 1 and reused.
void run_block_scan(const dbf::Table& table, const BlockScanOptions& options, size_t slot_count,
                    const std::function<void(size_t worker, const RowBlock& block, size_t slot)>& scan,
                    const std::function<void(size_t slot)>& deliver);
}  // namespace detail

// Splits the rows [0, table.record_count()) into blocks of options.block_rows and calls
// scan(worker, block, result) for each on one of options.threads threads, and
// deliver(result) on the calling thread for each block in block order, as soon as that
// block and every one before it are scanned. `worker` (0 .. threads - 1) tells the threads
// apart, for state of each thread's own. `result` is one of kResultsPerThread * threads Result
// objects reused from block to block, so that results take memory bounded by the threads,
// not by the rows: scan() finds in it what an earlier block left and must overwrite it.
// Every row is scanned, deleted rows included. When scan() or deliver() throws, no further
// block starts, and once every thread has ended the exception of the lowest-numbered block
// that failed is rethrown.
// Throws dbf::TableError when the file holds fewer rows than the table counts.
// REQUIRES: nothing writes to the table during the scan; the Rows of a block are valid
// only inside scan().
template <class Result, class Scan, class Deliver>
void scan_blocks(const dbf::Table& table, const BlockScanOptions& options, Scan&& scan, Deliver&& deliver) {
  std::vector<Result> results(kResultsPerThread * (options.threads > 0 ? options.threads : 1));
  detail::run_block_scan(
      table, options, results.size(),
      [&](size_t worker, const RowBlock& block, size_t slot) { scan(worker, block, results[slot]); },
      [&](size_t slot) { deliver(results[slot]); });
}

// Calls scan(worker, block, number) for every block of options.block_rows rows on
// options.threads threads, the calling thread one of them, that take the blocks in turn and
// in no order: for passes whose results don't depend on the blocks' order (sums, or what is
// kept by block number). Nothing waits on another block, so a thread the system holds back
// holds up no other. When scan() throws, no further block starts and, once every thread has
// ended, the exception of the lowest-numbered block that failed is rethrown. `worker` is
// below options.threads (at least 1).
// REQUIRES: as scan_blocks.
void scan_blocks_in_any_order(const dbf::Table& table, const BlockScanOptions& options,
                              const std::function<void(size_t worker, const RowBlock& block, size_t number)>& scan);

}  // namespace vok::xbase
