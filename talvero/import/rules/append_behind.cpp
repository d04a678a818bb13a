/*
 * Hands rows from the caller to a writing thread through a queue bounded by bytes. append() queues
 * a block, run() takes blocks in order and passes them to the replacement with the mutex released,
 * and written buffers go back through spare(). finish() lets the queue drain before it joins,
 * whereas destruction abandons what is still queued.
 */
#include "talvero/import/rules/append_behind.h"

#include <utility>

namespace vok::talvero {

AppendBehind::AppendBehind(MonthReplacement& out) : out_(out), thread_([this] { run(); }) {}

AppendBehind::~AppendBehind() {
  {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AppendBehind::append(std::string&& rows) {
  std::unique_lock lock(mutex_);
  // The limit is tested before the new block is added, so the queue can pass it by one block: with
  // exactly 64 MiB pending, 10 MiB more is accepted at once. A stored error also ends the wait.
  changed_.wait(lock, [&] { return error_ || pending_bytes_ <= kPendingBytes; });
  if (error_) std::rethrow_exception(error_);
  pending_bytes_ += rows.size();
  pending_.push_back(std::move(rows));
  lock.unlock();
  changed_.notify_all();
}

std::string AppendBehind::spare() {
  const std::lock_guard lock(mutex_);
  if (spares_.empty()) return {};
  std::string buffer = std::move(spares_.back());
  spares_.pop_back();
  return buffer;
}

void AppendBehind::finish() {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The joined thread was the one that sets error_, so no lock is needed to read it.
  if (error_) std::rethrow_exception(error_);
}

void AppendBehind::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return abandoned_ || finishing_ || !pending_.empty(); });
    if (abandoned_ || pending_.empty()) return;
    std::string rows = std::move(pending_.front());
    pending_.pop_front();
    pending_bytes_ -= rows.size();
    lock.unlock();
    changed_.notify_all();
    std::exception_ptr error;
    try {
      out_.append_rows(rows);
    } catch (...) {
      error = std::current_exception();
    }
    rows.clear();
    lock.lock();
    spares_.push_back(std::move(rows));
    if (error) {
      // The rows after a failed append are not appended: the replacement is not committed.
      error_ = error;
      pending_.clear();
      pending_bytes_ = 0;
      changed_.notify_all();
      return;
    }
  }
}

}  // namespace vok::talvero
