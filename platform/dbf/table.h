#pragma once
// One dBASE table file: dBASE III (first byte 0x03) and FoxPro (0x30/0x31) layouts,
// opened whatever its first byte holds. Rows are numbered from 0 in file order.
//
// Reading goes through a memory map: a Row is a view into it and stays valid until the
// table is written to, restructured or closed. Field handles are resolved once with
// field() and then read by offset, so a scan allocates nothing per row.
//
// Writes are made so that an interruption leaves a readable table: an append writes the
// rows first and the header's record count last; operations that rewrite the whole file
// (pack, zap, column changes, copy over an existing file) write beside it, flush, and
// rename over it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/date.h"
#include "platform/dbf/field.h"
#include "platform/dbf/numeric.h"

namespace vok::dbf {

// Every failure of the engine: names the file and what is wrong with it.
class TableError : public std::runtime_error {
 public:
  TableError(const std::filesystem::path& path, const std::string& what);
  const std::filesystem::path& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

// The reasons of an opening refused by another opener's lock: an exclusive opening while
// another holds the table, and any writing opening while another holds it exclusively.
inline constexpr std::string_view kTableInUse =
    "la tabla está en uso por otro programa y no se puede abrir en forma exclusiva";
inline constexpr std::string_view kTableHeldExclusively = "la tabla está abierta en forma exclusiva por otro programa";

enum class Access {
  ReadOnly,   // no writes; takes no lock
  Shared,     // shared advisory lock: other shared openers may read and write rows
  Exclusive,  // exclusive advisory lock: needed for pack, zap and column changes
};

enum class Format {
  DBase3,  // first byte 0x03, 32-byte header, no backlink area
  FoxPro,  // first byte 0x30, 263-byte backlink area after the field descriptors
};

// When a new file is made durable. A file nobody reads until a transaction puts it in
// place (its replacement) is flushed by that transaction's commit; written in place, it is
// spared a flush and a rename of its own. A table the program makes anew whenever it finds
// it missing or not whole (Never) is not flushed at all: an ended process still leaves
// what it wrote, and only a power loss can cut it short.
enum class Durability { Now, AtCommit, Never };

struct CreateOptions {
  Format format = Format::DBase3;
  Codepage codepage = Codepage::CP1252;
  // A first byte other than the format's own (the register marks its tables 0x04 or 0x31).
  std::optional<uint8_t> version_byte;
  Durability durability = Durability::Now;
};

// A view of one record's bytes in a table's layout.
class Row {
 public:
  Row(const char* data, uint32_t recno) : data_(data), recno_(recno) {}

  uint32_t recno() const { return recno_; }
  bool deleted() const { return data_[0] == '*'; }
  const char* data() const { return data_; }

  // The field's stored bytes, full width.
  std::string_view raw(const Field& f) const { return {data_ + f.offset, f.length}; }
  // Same as raw() for C fields: text as stored, in the table's code page.
  std::string_view text(const Field& f) const { return raw(f); }
  // N and F as written; I, B and Y decoded; blank or unreadable gives 0.
  double number(const Field& f) const;
  // number() rounded toward zero, parsed without floating point for N fields.
  int64_t integer(const Field& f) const {
    if (f.type == type::Numeric) [[likely]]
      return parse_integer({data_ + f.offset, f.length});
    return integer_of_other_type(f);
  }
  Date date(const Field& f) const;
  // "T", "t", "Y", "y" are true.
  bool logical(const Field& f) const;
  // True when the field's _NullFlags bit is set. REQUIRES: the table's null-flags field
  // handle, from Table::null_flags_field(), when the table has one.
  bool is_null(const Field& f, const std::optional<Field>& null_flags) const;

 private:
  int64_t integer_of_other_type(const Field& f) const;

  const char* data_;
  uint32_t recno_;
};

// A record being built or changed before it is written. Starts blank: spaces, with
// binary fields zeroed.
class RecordBuffer {
 public:
  RecordBuffer() = default;
  explicit RecordBuffer(std::string bytes) : bytes_(std::move(bytes)) {}

  // Text is stored as given (bytes of the table's code page), blank-padded or cut to width.
  void set_text(const Field& f, std::string_view bytes);
  // Right-aligned with the field's decimals; a value too wide for the field is stored as
  // asterisks, as dBASE does. I, B and Y fields are stored in binary.
  void set_number(const Field& f, double value);
  void set_integer(const Field& f, int64_t value);
  void set_date(const Field& f, Date d);
  void set_logical(const Field& f, bool value);
  void set_raw(const Field& f, std::string_view bytes);
  // Marking null blanks the field and sets its _NullFlags bit; clearing only clears the bit.
  void set_null(const Field& f, const std::optional<Field>& null_flags, bool is_null = true);
  void set_deleted(bool deleted) { bytes_[0] = deleted ? '*' : ' '; }

  Row row() const { return Row(bytes_.data(), 0); }
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

struct StructureOptions {
  // Keep the table as it was beside it, as "<name>.bak".
  bool keep_backup = false;
};

class Table {
 public:
  // Opens an existing table. Throws TableError for a missing file, a lock held by
  // another opener (kTableInUse or kTableHeldExclusively; a lock left by a process that
  // has just ended is waited for, about a second at most), or a file whose header or size
  // is inconsistent.
  static Table open(const std::filesystem::path& path, Access access = Access::Shared);
  // Creates a new table with these fields (an existing file is replaced, through a file
  // beside it). The result is open exclusively.
  static Table create(const std::filesystem::path& path, const std::vector<FieldDef>& fields,
                      const CreateOptions& options = {});

  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table();

  const std::filesystem::path& path() const;
  Access access() const;
  Format format() const;
  uint8_t version_byte() const;
  Codepage codepage() const;
  Date last_update() const;

  // Rows in the file, deleted ones included (as the header counts them until pack).
  uint32_t record_count() const;
  // Rows not marked deleted. Reads every delete flag.
  uint32_t live_count() const;
  uint16_t record_length() const;
  uint32_t header_length() const;

  // The user fields in their order (without _NullFlags), as the header describes them.
  const std::vector<FieldDef>& fields() const;
  // Handle of a field by name, any case. Throws TableError naming the table and field.
  Field field(std::string_view name) const;
  std::optional<Field> find_field(std::string_view name) const;
  Field field(size_t index) const;
  // The _NullFlags field, for tables that have one.
  const std::optional<Field>& null_flags_field() const;

  // REQUIRES: recno < record_count().
  Row row(uint32_t recno) const;
  bool deleted(uint32_t recno) const { return row(recno).deleted(); }
  // The stored bytes of rows [first, first + count), end to end: row first + i begins at
  // i * record_length(). Valid as long as a Row is. For scans that test a few bytes of
  // millions of rows; staged rows can be read too, before they are committed.
  // REQUIRES: first + count <= record_count() + staged_count().
  std::string_view rows_bytes(uint32_t first, uint32_t count) const;

  // Copies the stored bytes of rows [first, first + count) end to end into out[0, count *
  // record_length()), reading the file rather than the memory map, so that a long scan's
  // memory is its own buffer, however large the table. Safe on several threads at once
  // while nothing writes to the table. Throws TableError when the rows lie beyond the end of
  // the file. REQUIRES: first + count <= record_count().
  void read_rows(uint32_t first, uint32_t count, char* out) const;

  // Calls f(Row) for every row not marked deleted, in file order, over the rows counted
  // when the scan starts.
  template <class F>
  void scan(F&& f) const {
    const uint32_t n = record_count();
    for (uint32_t i = 0; i < n; ++i) {
      const Row r = row(i);
      if (!r.deleted()) f(r);
    }
  }

  // --- writes (not on a ReadOnly table) ---

  RecordBuffer blank_record() const;
  RecordBuffer read_record(uint32_t recno) const;
  // Appends one row and returns its number. The row is written before the header count.
  uint32_t append(const RecordBuffer& record);
  // Appends many rows: all rows, then the header count once.
  void append_all(const std::vector<RecordBuffer>& records);
  // The same for records laid end to end in `rows`, whose size is a whole number of
  // records of this table's layout (else TableError, and nothing is written).
  void append_rows(std::string_view rows);
  // Writes rows after the table's last row without counting them: record_count() and every
  // reader still see the table as it was until commit_staged() makes the rows durable and
  // writes the header's count. Without that call (an error, a crash) the table stays as it
  // was. REQUIRES: no append, pack or column change between staging and committing.
  void stage(const std::vector<RecordBuffer>& records);
  // The same for records laid end to end in `rows`, whose size is a whole number of
  // records of this table's layout (else TableError, and nothing is written).
  void stage_rows(std::string_view rows);
  void commit_staged();
  uint32_t staged_count() const;
  // Makes room for `count` staged rows, filled by write_staged() and counted by
  // commit_staged(), and asks the file system for their disk blocks at once (the file's
  // size stays). Throws TableError when the table can't hold them.
  // REQUIRES: no rows staged yet; every reserved row written before commit_staged().
  void reserve_staged(uint32_t count);
  // Writes `rows`, whole rows of this table's layout, as the staged rows from `first` on
  // (0 is the first staged row). Safe on several threads at once, each over rows of its
  // own. Throws TableError when they go past the reserved rows.
  void write_staged(uint32_t first, std::string_view rows);
  // Starts writing staged rows [first, first + count) to the disk and returns without
  // waiting, so that making the table durable later has little left to wait for. Safe on
  // several threads at once, also beside write_staged().
  void start_writeback_of_staged(uint32_t first, uint32_t count) const;
  // Rewrites row `recno` in place.
  void write_record(uint32_t recno, const RecordBuffer& record);
  // Overwrites the rows from `first` on with `rows`, whole rows of this table's layout, in
  // one write. Throws TableError when they go past the last row.
  void write_rows(uint32_t first, std::string_view rows);
  // Replaces one field of one row in place.
  void replace(uint32_t recno, const Field& f, const std::function<void(RecordBuffer&)>& change);
  void set_deleted(uint32_t recno, bool deleted);  // delete and recall

  // REQUIRES: Exclusive. Removes the rows marked deleted.
  void pack();
  // REQUIRES: Exclusive. Removes every row.
  void zap();

  // REQUIRES: Exclusive. New columns go after the existing ones, blank. Deleted rows are
  // kept, still marked.
  void add_columns(const std::vector<FieldDef>& fields, const StructureOptions& options = {});
  // REQUIRES: Exclusive. Unknown names throw TableError.
  void drop_columns(const std::vector<std::string>& names, const StructureOptions& options = {});

  // Writes the header date and makes the file durable; with Durability::Never, only
  // writes the header date.
  void flush();
  // How later writes and flush() treat the disk: Never starts no writeback and flushes
  // nothing. A table made by create() keeps its options' durability.
  void set_durability(Durability durability);
  // Writes this value to byte 0 (the register's open/closed marker).
  void set_version_byte(uint8_t value);

 private:
  struct Impl;
  explicit Table(std::unique_ptr<Impl> impl);
  // Rewrites the table with `defs`; the first sources.size() of them take their values
  // from those fields of the current layout, the rest start blank.
  void restructure(const std::vector<FieldDef>& defs, const std::vector<Field>& sources,
                   const StructureOptions& options);
  std::unique_ptr<Impl> impl_;
};

// --- whole-table operations ---

struct CopyOptions {
  // Fields to copy, by name and in this order; empty means all.
  std::vector<std::string> fields;
  // Only rows for which this holds (deleted rows are never copied).
  std::function<bool(const Row&)> where;
  // Rows [first, first + count) of the file, counting deleted rows.
  uint32_t first = 0;
  std::optional<uint32_t> count;
  // Copies are plain dBASE III unless asked otherwise; the code page is kept.
  Format format = Format::DBase3;
  // The copy is flushed to the disk before it is renamed into place. A copy that can be
  // made again (an export for the user) may skip that: after a crash soon after, it may
  // be the file it replaced, or empty.
  bool durable = true;
};

// Copies rows of `source` into a new table at `dest` (replaced through a file beside it).
// Fields of types dBASE III lacks are carried as raw bytes. Returns the rows copied.
uint32_t copy_to(const Table& source, const std::filesystem::path& dest, const CopyOptions& options = {});

// A new empty table with the same fields, format and code page.
void create_like(const Table& source, const std::filesystem::path& dest);

// Removes a table file. A missing file is no error.
void erase_table(const std::filesystem::path& path);
// Renames a table file; `to` must not exist.
void rename_table(const std::filesystem::path& from, const std::filesystem::path& to);


}  // namespace vok::dbf
