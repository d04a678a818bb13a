#pragma once
// What the nominal registers share: their person rows, one per identity number, with the date
// each rule wrote; what the A1-A2 register's two sheets label their rows with: the residence
// names of the local catalogs, read once per run, and the establishment number.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/workbook/sheet.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/key_hash.h"
#include "register/care_record.h"
#include "talvero/framework/record_selection.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// A cod_estab as the number it reads as, without leading zeros ("000006208" is "6208").
std::string estab_number(std::string_view code);

// Whole codes sought in the slots of every record a pass reads: each code, blank-padded to
// the slot's 6 bytes, compared as one number.
class SlotCodes {
 public:
  explicit SlotCodes(std::span<const std::string_view> codes);
  // The position in `codes` of the slot's code (its stored 6 bytes); none when not listed.
  // Inline, for scans that test every slot of millions of records.
  std::optional<size_t> find(std::string_view slot) const {
    const uint64_t key = packed(slot);
    for (size_t i = (key * 0x9E3779B97F4A7C15ull) >> shift_;; i = (i + 1) & mask_) {
      if (table_[i].key == key) return table_[i].at;
      if (table_[i].key == 0) return std::nullopt;
    }
  }
  // True when one of the record's slots (the fields `slots`) holds a listed code. Most slots
  // hold no listed code: their first two bytes already say so.
  bool in_any(const dbf::Row& record, const std::array<dbf::Field, reg::kSlots>& slots) const {
    for (const dbf::Field& f : slots) {
      const std::string_view slot = record.raw(f);
      if (slot.size() >= 2 && !begins_listed(slot)) continue;
      if (find(slot)) return true;
    }
    return false;
  }

 private:
  bool begins_listed(std::string_view slot) const {
    const unsigned pair = static_cast<unsigned char>(slot[0]) << 8 | static_cast<unsigned char>(slot[1]);
    return (first_pairs_[pair >> 6] >> (pair & 63) & 1) != 0;
  }

  // The first 6 bytes, blank-padded, as one number (never 0).
  static uint64_t packed(std::string_view bytes) {
    char b[8] = {' ', ' ', ' ', ' ', ' ', ' ', 0, 0};
    std::memcpy(b, bytes.data(), std::min<size_t>(bytes.size(), 6));
    uint64_t n = 0;
    std::memcpy(&n, b, 8);
    return n;
  }

  // Open addressing over the codes' packed bytes, a quarter full at most; key 0: empty.
  struct Entry {
    uint64_t key = 0;
    size_t at = 0;
  };
  std::vector<Entry> table_;
  size_t mask_ = 0;
  int shift_ = 64;
  std::array<uint64_t, 1024> first_pairs_{};  // a bit for each first two bytes of a listed code
};

// The fields codigo1 to codigo6 of `records`.
std::array<dbf::Field, reg::kSlots> slot_code_fields(const dbf::Table& records);

// True for an identity number the register passes over: empty, or "00000000" (the whole
// field, trailing blanks aside).
bool passed_over_identity(std::string_view dni);

// The records of one block of a register's scan that wrote a dated column, one after another:
// each one's identity number (its trailing blanks made spaces, the field's width), its label
// (`label_length` bytes of its own), its date serial and its writes (column << 1 | 1 for "---").
struct DatedRecords {
  std::string keys;
  std::string labels;
  std::vector<int32_t> dates;
  std::vector<uint32_t> writes;
  std::vector<uint32_t> write_ends;
  std::vector<uint32_t> hashes;  // by record: the high half of its identity number's hash
  void clear() { keys.clear(), labels.clear(), dates.clear(), writes.clear(), write_ends.clear(), hashes.clear(); }
  // Ends the record whose writes began at `first_write`: when it wrote any, keeps its identity
  // number (`dni`, the whole field) and date and gives true, the caller then appending its
  // label; false when it wrote none.
  bool end_record(size_t first_write, std::string_view dni, int32_t date);
};

// A dated column's "---".
inline constexpr int32_t kDashesMark = -1;

// A dated column of a person's row (from 0) and what the last record to write it left there:
// a date serial or kDashesMark.
struct DatedCell {
  uint32_t column;
  int32_t value;
};

// The person rows of a register, in the order they are made, one per identity number; the
// record that made a row gives its label. The rows are numbered while the scan goes on: the
// delivered blocks go, as the scan made them, in stretches to several threads, each one taking
// the identity numbers and writes of its own share of hashes, each number's records chained
// in reading order; the first call that reads the rows numbers what is left and puts the
// shares' numbers in reading order.
class PersonRows {
 public:
  // `key_width` is the width of the dni field.
  PersonRows(uint32_t columns, size_t label_length, size_t key_width);
  PersonRows(const PersonRows&) = delete;
  PersonRows& operator=(const PersonRows&) = delete;
  PersonRows(PersonRows&&);
  PersonRows& operator=(PersonRows&&);
  ~PersonRows();

  // AgregarX for each record of `block` in turn, then its columns: a record read later
  // overwrites an earlier one's date. REQUIRES: the rows not read yet.
  void deliver(const DatedRecords& block);
  // The same, keeping the block's own memory: `block` is left empty.
  void deliver(DatedRecords&& block);

  // The rows made; the first call lays them out.
  uint32_t size();
  // Row `row`'s identity number, trailing blanks removed, and its label, as stored.
  // REQUIRES: size() called.
  std::string_view dni(uint32_t row) const;
  std::string_view label(uint32_t row) const;
  // The dated columns row `row` holds, in column order, each with its last write, those that
  // hold 0 left out. The cells last until the next call.
  std::span<const DatedCell> cells(uint32_t row) {
    settled();
    return cells(row, scratch_);
  }
  // What cells() works in: one for each thread that reads the rows at once.
  struct CellScratch {
    std::vector<uint32_t> written_in;  // by column: 1 + the row whose cells last wrote it
    std::vector<int32_t> last_value;   // by column
    std::vector<DatedCell> cells;
  };
  // The same, in `scratch`; the cells last until its next use. REQUIRES: size() called.
  std::span<const DatedCell> cells(uint32_t row, CellScratch& scratch) const;

 private:
  struct Settled;  // each row's share of the numbering and its number there, and the shares
  Settled& settled() {
    if (!settled_) settle();
    return *settled_;
  }
  void settle();
  // Hands the records delivered since the last stretch to the numbering threads.
  void hand_over();

  struct Numbering;  // the numbering threads and their shares
  uint32_t columns_;
  size_t label_length_;
  size_t key_width_;
  // The blocks delivered since the last stretch, as the scan left them, and their records.
  std::vector<std::unique_ptr<const DatedRecords>> held_;
  size_t held_records_ = 0;
  size_t handed_records_ = 0;  // the records the numbering threads have
  std::unique_ptr<Numbering> numbering_;
  std::unique_ptr<Settled> settled_;
  CellScratch scratch_;
};

// The text cells of a stretch of sheet rows, made on a thread of their own and then written
// on the sheet's: the sheet takes one writer at a time, but what its cells hold need not wait.
class RowTexts {
 public:
  void clear() { made_.clear(); }
  // The next cell of the row being made, in the order the sheet is to take them (rising
  // columns let the sheet take the row at once).
  void add(uint32_t column, std::string_view utf8) { made_.add(column, utf8); }
  // The same with a dated column's text: "dd-mm-yyyy", or "---".
  void add_date(uint32_t column, int32_t serial);
  void end_row() { made_.end_row(); }
  // Writes the rows made from `first_row` down, as set_text for each cell in the order added,
  // and is left empty.
  void write(workbook::Sheet& sheet, uint32_t first_row) { sheet.take_rows(first_row, made_); }

 private:
  // The texts of the days met, by the day's low bits: a register's dates are the period's
  // few hundred days, written over and over.
  struct DayText {
    int32_t serial = INT32_MIN;  // none
    std::array<char, 10> text;
  };
  static constexpr size_t kDayTexts = 1024;

  workbook::Sheet::MadeRows made_;
  std::unique_ptr<std::array<DayText, kDayTexts>> days_;
};

// Writes `rows` rows of `sheet` from `first_row` down: make(worker, row, texts) adds the cells
// of row `row` (from 0) to `texts` on one of several threads, a stretch of rows each, while
// this thread writes the stretches made before, in row order. `worker` tells the threads'
// own state apart (below xbase::worker_count()). `meanwhile`, when given, runs on this thread
// while the threads make the first stretches; make() must not touch the sheet. (A frame over
// the rows goes after them: rows already in the sheet are each merged with the stretch's.)
// A list of `rows` rows from `first_row` down that is longer than the sheet holds stops at its
// first row past the end, whose first cell is never empty: that row is refused here, with
// the sheet's own message (throws), before any row is made.
void refuse_rows_past_end(workbook::Sheet& sheet, uint32_t first_row, uint32_t rows);

void write_rows_on_threads(workbook::Sheet& sheet, uint32_t first_row, uint32_t rows,
                           const std::function<void(size_t worker, uint32_t row, RowTexts& texts)>& make,
                           const std::function<void()>& meanwhile = {});

// Reads ladata on `threads` scanning threads: each record that is not deleted, passes
// `may_count(row)` (a test of the record's raw bytes, made before any term of `selection`,
// that passes over at once most of the records no rule of the register counts), lies in the
// period and scope of `selection` (with `validado`, passes its other terms too) and whose dni
// is not passed over goes to `record` with the worker's number and its block's records; the
// blocks reach `rows` in stored order. `every_block`, when given, is handed every block of
// the table once its records are read, with the worker's number and by row whether the
// record is deleted or `may_count` refuses it: a second count made in the same pass.
void scan_person_records(const dbf::Table& table, const RecordSelection& selection, bool validado, size_t threads,
                         const std::function<bool(const dbf::Row& row)>& may_count,
                         const std::function<void(size_t worker, const dbf::Row& row, DatedRecords& out)>& record,
                         PersonRows& rows,
                         const std::function<void(size_t worker, const xbase::RowBlock& block,
                                                  std::span<const uint8_t> refused)>& every_block = {});

// What a row-making thread makes once per distinct bytes of a field (an establishment's
// text, a day's, a label's names) and then finds again: the last bytes asked are answered
// without a lookup, since a list's rows come in runs of them.
template <class Value>
class MadeOnce {
 public:
  // The value of `bytes`, make(bytes) the first time they are asked.
  template <class Make>
  const Value& get(std::string_view bytes, Make&& make) {
    if (last_ == nullptr || bytes != last_bytes_) {
      auto found = values_.find(bytes);
      if (found == values_.end()) found = values_.emplace(std::string(bytes), make(bytes)).first;
      last_bytes_ = found->first;
      last_ = &found->second;
    }
    return *last_;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return xbase::hash_bytes(bytes.data(), bytes.size()); }
  };
  std::unordered_map<std::string, Value, Hash, std::equal_to<>> values_;
  std::string_view last_bytes_;  // a key of values_
  const Value* last_ = nullptr;
};

// The residence names of the local catalogs dpto, prov and dist, each cut to `width`
// characters (30 unless read otherwise), by their keys (the codes of the key's fields as
// stored, end to end).
struct ResidenceNames {
  std::unordered_map<std::string, std::string> dpto, prov, dist;

  static ResidenceNames read(Session& session, size_t width = 30);
  // `residence` is cod_dpto + cod_prov + cod_dist (6 bytes); a code without a catalog row
  // has no name.
  const std::string& department(const std::string& residence) const { return find(dpto, residence.substr(0, 2)); }
  const std::string& province(const std::string& residence) const { return find(prov, residence.substr(0, 4)); }
  const std::string& district(const std::string& residence) const { return find(dist, residence); }

 private:
  static const std::string& find(const std::unordered_map<std::string, std::string>& names, const std::string& key);
};

}  // namespace vok::talvero
