#pragma once
// Work split into parts that run at once, a thread each: for passes over millions of
// rows. Each part works on its own state and writes nothing shared; the
// caller puts the parts' results together, in part order, once all have ended.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vok::xbase {

// What each part writes as it goes (counters, the rows it gathers) stands on cache lines
// of its own, aligned to this: parts writing next to one another would slow each other.
inline constexpr size_t kPartAlignment = 128;

// One part's state of type T, alone on its cache lines.
template <class T>
struct alignas(kPartAlignment) PartState {
  T state;
};

// The threads a long pass uses (the parts it splits its rows into, the threads of a block
// scan): the machine's hardware threads, at least 1 and at most 12 (beyond that the passes
// wait on memory, not on the processor).
inline size_t worker_count() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 12);
}

// The parts of a pass over `rows` rows: worker_count(), fewer where parts would hold less
// than `rows_per_part` rows each (a thread is not worth starting for a few), at least 1.
inline size_t parts_for(size_t rows, size_t rows_per_part) {
  return std::clamp<size_t>(rows / rows_per_part, 1, worker_count());
}

// The first of `rows` rows that part `part` of `parts` takes: consecutive parts of
// nearly equal size, part_begin(parts, parts, rows) == rows. REQUIRES: parts > 0.
inline size_t part_begin(size_t part, size_t parts, size_t rows) {
  return rows / parts * part + rows % parts * part / parts;  // rows * part / parts, without overflow
}

// The first of `rows` rows that part `part` of `parts` takes when the parts shrink from the
// first to the last, the last about a quarter of the first: for parts that threads take in
// turn, in order, so that those that end first wait for the last ones only a small part
// long. shrinking_part_begin(parts, parts, rows) == rows. REQUIRES: parts > 0.
inline size_t shrinking_part_begin(size_t part, size_t parts, size_t rows) {
  if (part >= parts) return rows;
  const double x = static_cast<double>(part) / static_cast<double>(parts);
  return static_cast<size_t>(static_cast<double>(rows) * (1.6 * x - 0.6 * x * x));
}

// Calls work(0) to work(parts - 1) at once, part 0 on the calling thread and every other
// part on a thread of its own, and returns when all have ended. When parts throw, the
// exception of the lowest-numbered of them is rethrown after all have ended.
template <class Work>
void run_parts(size_t parts, Work&& work) {
  std::vector<std::exception_ptr> errors(parts);
  auto run = [&](size_t part) {
    try {
      work(part);
    } catch (...) {
      errors[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts > 0 ? parts - 1 : 0);
  try {
    for (size_t part = 1; part < parts; ++part) threads.emplace_back(run, part);
  } catch (...) {
    for (std::thread& t : threads) t.join();  // a thread that can't start ends the work
    throw;
  }
  if (parts > 0) run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// Calls work(i) for every item i of `order` (a permutation of 0 to order.size() - 1) on at
// most `threads` threads at once, the calling thread one of them, each taking the next item
// of `order` when it is free: for many items of unequal size, listed largest first, which
// would crowd the processors if each had a thread of its own. Returns when all have ended;
// when items throw, the exception of the lowest-numbered of them is rethrown after all have
// ended. REQUIRES: threads > 0.
// Each thread, once no item is left, calls then(), which must not throw.
template <class Work, class Then>
void run_items_in_turn(const std::vector<size_t>& order, size_t threads, Work&& work, Then&& then) {
  std::vector<std::exception_ptr> errors(order.size());
  std::atomic<size_t> next = 0;
  run_parts(std::min(threads, order.size()), [&](size_t) {
    for (size_t at = next++; at < order.size(); at = next++) {
      try {
        work(order[at]);
      } catch (...) {
        errors[order[at]] = std::current_exception();
      }
    }
    then();
  });
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

template <class Work>
void run_items_in_turn(const std::vector<size_t>& order, size_t threads, Work&& work) {
  run_items_in_turn(order, threads, std::forward<Work>(work), [] {});
}

// Work that threads other than its own may join while it runs: each share of it takes what
// is left by itself (items of a shared counter, say), so that a thread that joins late only
// finds less, and one that joins after the end returns at once.
class JoinableWork {
 public:
  // Runs share() on `threads` threads (run_parts) and on every thread that calls join()
  // meanwhile; returns once every share has ended. Throws what a share of its own threads
  // threw, else the first error of a joined one.
  template <class Share>
  void run(size_t threads, Share&& share) {
    {
      std::lock_guard lock(mutex_);
      share_ = [&share] { share(); };
      open_ = true;
    }
    std::exception_ptr own;
    try {
      run_parts(threads, [&](size_t) { share(); });
    } catch (...) {
      own = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    open_ = false;
    ended_.wait(lock, [&] { return joined_ == 0; });
    share_ = nullptr;
    if (own) std::rethrow_exception(own);
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }
  // Does a share of the work when it is running and tells whether it did; returns at once
  // otherwise. Never throws: a share's error is run()'s to throw.
  bool join() noexcept {
    std::function<void()> share;
    {
      std::lock_guard lock(mutex_);
      if (!open_) return false;
      ++joined_;
      share = share_;
    }
    std::exception_ptr error;
    try {
      share();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    if (error && !error_) error_ = error;
    if (--joined_ == 0) ended_.notify_all();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  std::function<void()> share_;
  bool open_ = false;
  size_t joined_ = 0;
  std::exception_ptr error_;
};

}  // namespace vok::xbase
