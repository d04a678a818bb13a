#pragma once
// Large result tables written by parts at once: each part makes the rows of its own share
// of the table in a small block and writes them at their place among the table's rows, so
// that making rows never waits for the writing of another part's.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/table_writer.h"

namespace vok::xbase {

// The rows one part of a table makes when the table is written by parts at once
// (write_by_parts, write_runs_by_parts): assembled in place in a block of the part's own,
// small enough to stay in the processor's cache, and written at the part's place among the
// table's rows.
class PartRows {
 public:
  // The part's rows are the writer's reserved rows from `first` on; `rows`, when known, how
  // many the part makes: a small part's block holds them and no more.
  PartRows(TableWriter& writer, uint32_t first, std::optional<uint32_t> rows = std::nullopt);
  PartRows(const PartRows&) = delete;
  PartRows& operator=(const PartRows&) = delete;
  // A fresh output row, to fill whole. Throws what writing the full block threw.
  char* next() {
    if (used_ == block_.size()) write_block();
    char* out = block_.data() + used_;
    used_ += length_;
    return out;
  }
  // A fresh output row holding `model` (a whole record of the writer's table), to fill.
  char* next(const std::string& model) { return static_cast<char*>(std::memcpy(next(), model.data(), length_)); }
  // Makes the next rows the reserved rows from `at` on (write_runs_by_parts); a run that
  // follows the rows made so far goes on in the same block.
  void move_to(uint32_t at) {
    if (at == at_ + used_ / length_) return;
    write_block();
    at_ = at;
  }
  // Writes the rows still in the block; returns how many rows the part made.
  uint32_t finish();

 private:
  // Writes the rows in the block; the part's first row gets the block.
  void write_block();

  TableWriter& writer_;
  size_t length_;
  size_t block_bytes_;
  std::string block_;
  size_t used_ = 0;  // bytes of block_ in use
  uint32_t at_;  // where the block's first row goes among the reserved rows
  uint32_t made_ = 0;
};

// The rows of `writer`'s table made as runs of rows at places of their own, by parts that
// may come one by one: each makes its runs through a PartRows of its own, calling
// PartRows::move_to() before each run. Every row must be made once, by one part.
class RunsWriting {
 public:
  // Reserves the table's `rows` rows.
  RunsWriting(TableWriter& writer, uint32_t rows) : writer_(writer), rows_(rows) { writer.reserve_rows(rows); }
  // One part: fill(PartRows&) makes its runs. Safe on several threads at once. Throws what
  // `fill` or writing threw.
  template <class Fill>
  void part(Fill&& fill) {
    PartRows made(writer_, 0);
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
    if (next > UINT32_MAX) throw dbf::TableError(writer.new_path(), "la tabla no admite más registros");
    first[part + 1] = static_cast<uint32_t>(next);
  }
  writer.reserve_rows(first[parts]);
  run_parts(parts, [&](size_t part) {
    PartRows rows(writer, first[part], counts[part].state);
    fill(part, rows);
    if (rows.finish() != counts[part].state) throw std::logic_error("a part made other rows than it counted");
  });
}

}  // namespace vok::xbase
