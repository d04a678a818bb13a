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
namespace {

// What the making threads and the delivering thread share, under one mutex.
class ItemQueue {
 public:
  ItemQueue(size_t items, size_t slots) : items_(items), slots_(slots), finished_(slots, false) {}

  // The next item to make, once its slot is free; false when there is none to start.
  bool take(size_t& item) {
    std::unique_lock lock(mutex_);
    to_make_.wait(lock, [&] { return stop_ || next_ >= items_ || next_ < delivered_ + slots_; });
    if (stop_ || next_ >= items_) return false;
    item = next_++;
    if (next_ == items_) to_make_.notify_all();  // the threads still waiting have nothing left to take
    return true;
  }
  // Wakes the delivering thread only for the item it waits for: under load, waking it (or
  // every making thread) at every item costs more than a block's scan.
  void made(size_t item) {
    bool awaited;
    {
      const std::lock_guard lock(mutex_);
      finished_[item % slots_] = true;
      awaited = item == awaited_;
    }
    if (awaited) to_deliver_.notify_one();
  }
  // Waits until `item` is made; false when the run stopped first.
  bool wait_made(size_t item) {
    std::unique_lock lock(mutex_);
    awaited_ = item;
    to_deliver_.wait(lock, [&] { return stop_ || finished_[item % slots_]; });
    return !stop_;
  }
  void delivered(size_t item) {
    {
      const std::lock_guard lock(mutex_);
      finished_[item % slots_] = false;
      ++delivered_;
    }
    to_make_.notify_one();  // one slot came free: one item can start
  }
  // Stops the run with the current exception of `item`; the lowest item's is kept.
  void fail(size_t item) {
    {
      const std::lock_guard lock(mutex_);
      if (!error_ || item < error_item_) {
        error_ = std::current_exception();
        error_item_ = item;
      }
      stop_ = true;
    }
    to_make_.notify_all();
    to_deliver_.notify_all();
  }
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    to_make_.notify_all();
  }
  std::exception_ptr error() const { return error_; }

 private:
  const size_t items_;
  const size_t slots_;
  std::mutex mutex_;
  std::condition_variable to_make_;     // a slot came free, or the run stopped
  std::condition_variable to_deliver_;  // an item was made, or the run stopped
  size_t next_ = 0;                     // the next item to start
  size_t delivered_ = 0;                // items handed to deliver
  size_t awaited_ = 0;                  // the item the delivering thread waits for
  std::vector<bool> finished_;          // per slot: holds an item made, not yet delivered
  bool stop_ = false;
  std::exception_ptr error_;
  size_t error_item_ = 0;
};

}  // namespace

void run_in_order(size_t items, size_t threads, size_t slots,
                  const std::function<void(size_t worker, size_t item, size_t slot)>& make,
                  const std::function<void(size_t item, size_t slot)>& deliver,
                  const std::function<void()>& before_delivery) {
  slots = std::max<size_t>(slots, 1);
  threads = std::clamp<size_t>(threads, 1, std::max<size_t>(std::min(items, slots), 1));
  ItemQueue queue(items, slots);
  const auto work = [&](size_t worker) {
    for (size_t item; queue.take(item);) {
      try {
        make(worker, item, item % slots);
      } catch (...) {
        queue.fail(item);
        return;
      }
      queue.made(item);
    }
  };

  std::vector<std::thread> pool;
  if (items > 0) {
    pool.reserve(threads);
    try {
      for (size_t worker = 0; worker < threads; ++worker) pool.emplace_back(work, worker);
    } catch (...) {
      queue.stop();  // a thread that can't start ends the run
      for (std::thread& t : pool) t.join();
      throw;
    }
  }
  bool delivering = true;
  if (before_delivery) {
    try {
      before_delivery();
    } catch (...) {
      queue.fail(0);
      delivering = false;
    }
  }
  for (size_t item = 0; delivering && item < items && queue.wait_made(item); ++item) {
    try {
      deliver(item, item % slots);
    } catch (...) {
      queue.fail(item);
      break;
    }
    queue.delivered(item);
  }
  for (std::thread& t : pool) t.join();
  if (queue.error()) std::rethrow_exception(queue.error());
}

namespace detail {
namespace {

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
  if (reader.count == 0) return;
  const size_t threads = std::clamp<size_t>(options.threads, 1, std::min(reader.count, slot_count));
  std::vector<std::vector<char>> buffers(threads);  // by worker
  run_in_order(
      reader.count, threads, slot_count,
      [&](size_t worker, size_t b, size_t slot) { scan(worker, reader.read(b, buffers[worker]), slot); },
      [&](size_t, size_t slot) { deliver(slot); });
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
