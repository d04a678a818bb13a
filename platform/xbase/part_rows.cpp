#include "platform/xbase/part_rows.h"

#include <algorithm>

namespace vok::xbase {

namespace {
// A part's block: about the size of a page-cache write piece, so that its rows are still in
// the cache when they are written and each write also starts their writeback.
constexpr size_t kPartBlockBytes = size_t{1} << 20;
constexpr uint64_t kBytesPerPart = uint64_t{64} << 20;
}  // namespace

void BlockQueue::submit(Block& block) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    block.queued = true;
    queue_.push_back(&block);
    if (writing_) return;  // the part writing writes it too
    writing_ = true;
  }
  write_queued();
}

void BlockQueue::write_queued() {
  for (;;) {
    Block* block = nullptr;
    bool skip = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        writing_ = false;
        return;
      }
      block = queue_.front();
      queue_.pop_front();
      skip = failed_ != nullptr;  // the table is lost: its other blocks are only given back
    }
    std::exception_ptr error;
    if (!skip) {
      try {
        writer_.write_reserved(block->at, std::string_view(block->bytes.data(), block->used));
      } catch (...) {
        error = std::current_exception();
      }
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (error && !failed_) failed_ = error;
      block->queued = false;
    }
    written_.notify_all();
  }
}

void BlockQueue::wait_written(const Block& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return !block.queued; });
  if (failed_) std::rethrow_exception(failed_);
}

void BlockQueue::wait_written_quietly(const Block& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  written_.wait(lock, [&] { return !block.queued; });
}

PartRows::PartRows(TableWriter& writer, BlockQueue& queue, uint32_t first, std::optional<uint32_t> rows)
    : queue_(queue), length_(writer.table().record_length()), at_(first) {
  const size_t block_rows = (kPartBlockBytes + length_ - 1) / length_;
  block_bytes_ = std::min<size_t>(block_rows, std::max<size_t>(rows.value_or(block_rows), 1)) * length_;
}

PartRows::~PartRows() {
  // A block still queued is read by the part writing it.
  for (const BlockQueue::Block& block : blocks_) queue_.wait_written_quietly(block);
}

void PartRows::submit() {
  if (block_->used == 0) return;
  block_->at = at_;
  const auto rows = static_cast<uint32_t>(block_->used / length_);
  at_ += rows;
  made_ += rows;
  queue_.submit(*block_);
}

void PartRows::next_block() {
  if (block_->bytes.empty()) {  // the part's first row
    block_->bytes.resize(block_bytes_);
    return;
  }
  submit();
  block_ = block_ == &blocks_[0] ? &blocks_[1] : &blocks_[0];
  queue_.wait_written(*block_);
  if (block_->bytes.empty()) block_->bytes.resize(block_bytes_);
  block_->used = 0;
}

uint32_t PartRows::finish() {
  submit();
  for (const BlockQueue::Block& block : blocks_) queue_.wait_written(block);
  block_->used = 0;
  return made_;
}

size_t parts_for_bytes(uint64_t bytes) {
  return std::clamp<size_t>(static_cast<size_t>(bytes / kBytesPerPart), 1, worker_count());
}

}  // namespace vok::xbase
