#include "platform/xbase/part_rows.h"

#include <algorithm>

namespace vok::xbase {

namespace {
// A part's block: about the size of a page-cache write piece, so that its rows are still in
// the cache when they are written and each write also starts their writeback.
constexpr size_t kPartBlockBytes = size_t{1} << 20;
constexpr uint64_t kBytesPerPart = uint64_t{64} << 20;
}  // namespace

PartRows::PartRows(TableWriter& writer, uint32_t first, std::optional<uint32_t> rows)
    : writer_(writer), length_(writer.table().record_length()), at_(first) {
  const size_t block_rows = (kPartBlockBytes + length_ - 1) / length_;
  block_bytes_ = std::min<size_t>(block_rows, std::max<size_t>(rows.value_or(block_rows), 1)) * length_;
}

void PartRows::write_block() {
  if (block_.empty()) block_.resize(block_bytes_);
  if (used_ == 0) return;
  writer_.write_reserved(at_, std::string_view(block_.data(), used_));
  const auto rows = static_cast<uint32_t>(used_ / length_);
  at_ += rows;
  made_ += rows;
  used_ = 0;
}

uint32_t PartRows::finish() {
  if (used_ != 0) write_block();  // a part that made nothing takes no block
  return made_;
}

size_t parts_for_bytes(uint64_t bytes) {
  return std::clamp<size_t>(static_cast<size_t>(bytes / kBytesPerPart), 1, worker_count());
}

}  // namespace vok::xbase
