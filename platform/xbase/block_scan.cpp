#include "platform/xbase/block_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/xbase/parallel_parts.h"

namespace vok::xbase {

namespace detail {
namespace {

// What the scanning threads and the delivering thread share, under one mutex.
class BlockQueue {
 public:
  BlockQueue(size_t blocks, size_t slots) : blocks_(blocks), slots_(slots), finished_(slots, false) {}

  // The next block to scan, once its slot is free; false when there is none to start.
  bool take(size_t& block) {
    std::unique_lock lock(mutex_);
    to_scan_.wait(lock, [&] { return stop_ || next_ >= blocks_ || next_ < delivered_ + slots_; });
    if (stop_ || next_ >= blocks_) return false;
    block = next_++;
    if (next_ == blocks_) to_scan_.notify_all();  // the threads still waiting have nothing left to take
    return true;
  }
  // Wakes the delivering thread only for the block it waits for: under load, waking it (or
  // every scanning thread) at every block costs more than the scan.
  void scanned(size_t block) {
    bool awaited;
    {
      const std::lock_guard lock(mutex_);
      finished_[block % slots_] = true;
      awaited = block == awaited_;
    }
    if (awaited) to_deliver_.notify_one();
  }
  // Waits until `block` is scanned; false when the scan stopped first.
  bool wait_scanned(size_t block) {
    std::unique_lock lock(mutex_);
    awaited_ = block;
    to_deliver_.wait(lock, [&] { return stop_ || finished_[block % slots_]; });
    return !stop_;
  }
  void delivered(size_t block) {
    {
      const std::lock_guard lock(mutex_);
      finished_[block % slots_] = false;
      ++delivered_;
    }
    to_scan_.notify_one();  // one slot came free: one block can start
  }
  // Stops the scan with the current exception of `block`; the lowest block's is kept.
  void fail(size_t block) {
    {
      const std::lock_guard lock(mutex_);
      if (!error_ || block < error_block_) {
        error_ = std::current_exception();
        error_block_ = block;
      }
      stop_ = true;
    }
    to_scan_.notify_all();
    to_deliver_.notify_all();
  }
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    to_scan_.notify_all();
  }
  std::exception_ptr error() const { return error_; }

 private:
  const size_t blocks_;
  const size_t slots_;
  std::mutex mutex_;
  std::condition_variable to_scan_;     // a slot came free, or the scan stopped
  std::condition_variable to_deliver_;  // a block was scanned, or the scan stopped
  size_t next_ = 0;                     // the next block to start
  size_t delivered_ = 0;                // blocks handed to deliver
  size_t awaited_ = 0;                  // the block the delivering thread waits for
  std::vector<bool> finished_;          // per slot: holds a scanned block not yet delivered
  bool stop_ = false;
  std::exception_ptr error_;
  size_t error_block_ = 0;
};

// A table read in blocks of the options' rows, the last one shorter.
struct Blocks {
  Blocks(const dbf::Table& t, const BlockScanOptions& options)
      : table(t),
        rows(t.record_count()),
        block_rows(std::max<uint32_t>(options.block_rows, 1)),
        count((static_cast<size_t>(rows) + block_rows - 1) / block_rows) {}

  // Block `b` read into `buffer`.
  RowBlock read(size_t b, std::vector<char>& buffer) const {
    const auto first = static_cast<uint32_t>(b * block_rows);
    const uint32_t n = std::min(block_rows, rows - first);
    const uint16_t length = table.record_length();
    buffer.resize(static_cast<size_t>(n) * length);
    table.read_rows(first, n, buffer.data());
    return RowBlock(buffer.data(), length, first, n);
  }

  const dbf::Table& table;
  const uint32_t rows, block_rows;
  const size_t count;
};

}  // namespace

void run_block_scan(const dbf::Table& table, const BlockScanOptions& options, size_t slot_count,
                    const std::function<void(size_t worker, const RowBlock& block, size_t slot)>& scan,
                    const std::function<void(size_t slot)>& deliver) {
  const Blocks reader(table, options);
  const size_t blocks = reader.count;
  if (blocks == 0) return;
  const size_t threads = std::clamp<size_t>(options.threads, 1, std::min(blocks, slot_count));

  BlockQueue queue(blocks, slot_count);
  const auto work = [&](size_t worker) {
    std::vector<char> buffer;
    for (size_t b; queue.take(b);) {
      try {
        scan(worker, reader.read(b, buffer), b % slot_count);
      } catch (...) {
        queue.fail(b);
        return;
      }
      queue.scanned(b);
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  try {
    for (size_t worker = 0; worker < threads; ++worker) pool.emplace_back(work, worker);
  } catch (...) {
    queue.stop();  // a thread that can't start ends the scan
    for (std::thread& t : pool) t.join();
    throw;
  }
  for (size_t b = 0; b < blocks && queue.wait_scanned(b); ++b) {
    try {
      deliver(b % slot_count);
    } catch (...) {
      queue.fail(b);
      break;
    }
    queue.delivered(b);
  }
  for (std::thread& t : pool) t.join();
  if (queue.error()) std::rethrow_exception(queue.error());
}

}  // namespace detail

void scan_blocks_in_any_order(const dbf::Table& table, const BlockScanOptions& options,
                              const std::function<void(size_t worker, const RowBlock& block, size_t number)>& scan) {
  const detail::Blocks reader(table, options);
  const size_t blocks = reader.count;
  if (blocks == 0) return;
  const size_t threads = std::clamp<size_t>(options.threads, 1, blocks);
  std::atomic<size_t> next{0};
  std::vector<std::pair<size_t, std::exception_ptr>> failed(threads, {blocks, nullptr});
  run_parts(threads, [&](size_t worker) {
    std::vector<char> buffer;
    for (size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      try {
        scan(worker, reader.read(b, buffer), b);
      } catch (...) {
        failed[worker] = {b, std::current_exception()};
        next = blocks;  // the other threads stop at their next block
        return;
      }
    }
  });
  const auto lowest = std::min_element(failed.begin(), failed.end(),
                                       [](const auto& x, const auto& y) { return x.first < y.first; });
  if (lowest->second) std::rethrow_exception(lowest->second);
}

}  // namespace vok::xbase
