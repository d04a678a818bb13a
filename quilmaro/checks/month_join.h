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
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/fixed_key_index.h"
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

// The field definitions of `table` under these names, in this order.
std::vector<dbf::FieldDef> defs_of(const dbf::Table& table, std::span<const std::string_view> names);

}  // namespace vok::quilmaro
