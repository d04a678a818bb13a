#pragma once
// The month's record and page tables read once for the integrity joins and the duplicate
// search: both opened for shared reading (nothing of them is written, not even the marker
// byte), every live row's page key numbered through one hash index, and the rows of each
// key listed in file order. The joins are then lookups in these lists.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/sorted_keys.h"
#include "platform/xbase/table_writer.h"

namespace vok::quilmaro {

// Rows grouped by a key number 0 .. keys - 1, each group in file order.
class KeyGroups {
 public:
  // `key_of_row[r]` is row r's key number, or a number >= keys for a row in no group.
  KeyGroups(std::span<const uint32_t> key_of_row, uint32_t keys);
  KeyGroups() = default;
  std::span<const uint32_t> rows(uint32_t key) const {
    return {rows_.data() + start_[key], rows_.data() + start_[key + 1]};
  }

 private:
  std::vector<uint32_t> start_;  // keys + 1 offsets into rows_
  std::vector<uint32_t> rows_;
};

// A text key of one field of each of two tables, matched as far as the shorter of the two
// reaches: the rows of `table` grouped by it, for lookups from the other table's rows.
class TextKeyLookup {
 public:
  // Groups the live rows of `table` by `field` compared over `width` bytes; `keep` (when
  // given) leaves other rows out.
  TextKeyLookup(const dbf::Table& table, const dbf::Field& field, uint16_t width,
                const std::function<bool(const dbf::Row&)>& keep = {});
  // The rows whose key matches `text` as far as `width` reaches (the text padded with blanks
  // or cut). Allocates nothing for keys of up to kShortKey bytes; safe on several threads.
  std::span<const uint32_t> find(std::string_view text) const { return rows_of(key_of(text)); }
  // The number of `text`'s key, or kNoKey when no row has it; for lookups made once and
  // used many times. The same allocation and threads as find().
  static constexpr uint32_t kNoKey = xbase::FixedKeyIndex::kNone;
  uint32_t key_of(std::string_view text) const;
  // The rows of key number `key` (none for kNoKey).
  std::span<const uint32_t> rows_of(uint32_t key) const {
    return key == kNoKey ? std::span<const uint32_t>() : groups_.rows(key);
  }

 private:
  static constexpr size_t kShortKey = 64;

  uint16_t width_;
  xbase::FixedKeyIndex index_;
  KeyGroups groups_;
};

class MonthJoin {
 public:
  static constexpr uint32_t kNoPage = UINT32_MAX;     // a record whose key no page has
  static constexpr uint32_t kDeleted = UINT32_MAX - 1;  // a row marked deleted

  // Throws dbf::TableError naming the table when one can't be read or lacks a key field.
  MonthJoin(const std::filesystem::path& records, const std::filesystem::path& pages);

  const dbf::Table& records() const { return records_; }
  const dbf::Table& pages() const { return pages_; }
  // The page-key number of record row r: kNoPage or kDeleted otherwise.
  uint32_t record_key(uint32_t r) const { return record_key_[r]; }
  // The page-key number of page row p; kDeleted for a deleted row.
  uint32_t page_key(uint32_t p) const { return page_key_[p]; }
  // The page rows and the record rows of a key, in file order.
  std::span<const uint32_t> pages_of(uint32_t key) const { return pages_by_key_.rows(key); }
  std::span<const uint32_t> records_of(uint32_t key) const { return records_by_key_.rows(key); }

 private:
  dbf::Table records_;
  dbf::Table pages_;
  std::vector<uint32_t> record_key_, page_key_;
  KeyGroups pages_by_key_, records_by_key_;
};

// Byte runs copied from a source row into an output row: the fields of one side of a join,
// resolved once, adjacent fields merged into one copy.
class RowCopy {
 public:
  void add(const dbf::Field& from, const dbf::Field& to);
  void apply(const char* source, char* out) const {
    for (const Run& r : runs_) std::memcpy(out + r.to, source + r.from, r.length);
  }

 private:
  struct Run {
    uint32_t from, to, length;
  };
  std::vector<Run> runs_;
};

// Rows assembled in place in large blocks and handed to a TableWriter block by block. A full
// block is written on a thread of its own while the next one is filled, so that making the
// rows and the writing of the file overlap.
class BlockAppender {
 public:
  explicit BlockAppender(xbase::TableWriter& writer);
  BlockAppender(const BlockAppender&) = delete;
  BlockAppender& operator=(const BlockAppender&) = delete;
  // Waits for a block still being written (its error, if any, is dropped: flush() reports it).
  ~BlockAppender();
  // A fresh output row holding `model` (a whole record of the writer's table), to fill.
  // Throws what the writing of an earlier block threw.
  char* next(const std::string& model);
  // Hands the remaining rows to the writer and returns once all are written; throws what
  // the writing threw.
  void flush();

 private:
  // Starts writing the filled block and takes the other one to fill.
  void hand_over();

  xbase::TableWriter& writer_;
  size_t length_;
  std::string filling_, writing_;
  size_t used_ = 0;  // bytes of filling_ in use
  std::future<void> written_;  // the writing of writing_
};

// The rows one part of a table makes when the table is written by parts at once
// (write_by_parts): assembled in place in a block of the part's own, small enough to stay
// in the processor's cache, and written at the part's place among the table's rows.
class PartRows {
 public:
  // The part's rows are the writer's reserved rows from `first` on.
  PartRows(xbase::TableWriter& writer, uint32_t first);
  PartRows(const PartRows&) = delete;
  PartRows& operator=(const PartRows&) = delete;
  // A fresh output row holding `model` (a whole record of the writer's table), to fill.
  // Throws what writing the full block threw.
  char* next(const std::string& model) {
    if (used_ == block_.size()) write_block();
    char* out = block_.data() + used_;
    std::memcpy(out, model.data(), length_);
    used_ += length_;
    return out;
  }
  // Writes the rows still in the block; returns how many rows the part made.
  uint32_t finish();

 private:
  void write_block();

  xbase::TableWriter& writer_;
  size_t length_;
  std::string block_;
  size_t used_ = 0;  // bytes of block_ in use
  uint32_t at_;  // where the block's first row goes among the reserved rows
  uint32_t made_ = 0;
};

// The parts a large table of `bytes` bytes is written by: one per few tens of megabytes, so
// that the largest tables, written beside one another, end at about the same time.
size_t parts_for_bytes(uint64_t bytes);

// Writes the rows of `writer`'s table by `parts` parts at once, in part order: count(part)
// is how many rows part `part` makes, fill(part, PartRows&) makes them. Throws what a part
// threw, and std::logic_error when a part made other rows than it counted.
template <class Count, class Fill>
void write_by_parts(xbase::TableWriter& writer, size_t parts, Count&& count, Fill&& fill) {
  std::vector<xbase::PartState<uint32_t>> counts(parts);
  xbase::run_parts(parts, [&](size_t part) { counts[part].state = count(part); });
  std::vector<uint32_t> first(parts + 1, 0);
  for (size_t part = 0; part < parts; ++part) {
    const uint64_t next = uint64_t{first[part]} + counts[part].state;
    if (next > UINT32_MAX) throw dbf::TableError(writer.new_path(), "the table can't hold more records");
    first[part + 1] = static_cast<uint32_t>(next);
  }
  writer.reserve_rows(first[parts]);
  xbase::run_parts(parts, [&](size_t part) {
    PartRows rows(writer, first[part]);
    fill(part, rows);
    if (rows.finish() != counts[part].state) throw std::logic_error("a part made other rows than it counted");
  });
}

// The field definitions of `table` under these names, in this order.
std::vector<dbf::FieldDef> defs_of(const dbf::Table& table, std::span<const std::string_view> names);

}  // namespace vok::quilmaro
