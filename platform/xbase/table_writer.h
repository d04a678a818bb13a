#pragma once
// Result tables written whole: the new table is filled beside its destination and
// renamed over it only when complete, so an error halfway leaves `dest` as it was.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"

namespace vok::xbase {

class TableWriter {
 public:
  // Creates the new, empty table beside `dest` (files::beside_path()). With `transaction`,
  // the table is that transaction's replacement of `dest`, put in place when it commits.
  // Throws dbf::TableError.
  TableWriter(std::filesystem::path dest, const std::vector<dbf::FieldDef>& fields,
              const dbf::CreateOptions& options, dbf::Transaction* transaction = nullptr);
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;
  // Without commit(), removes the table beside `dest`; `dest` is untouched.
  ~TableWriter();

  // The new table, for field handles and its blank record.
  const dbf::Table& table() const { return *table_; }
  // A blank record of the new table, to fill and append(); the same buffer every call.
  dbf::RecordBuffer& blank_row();
  // Queues a row; rows are written in batches.
  void append(const dbf::RecordBuffer& record);
  // Queues records laid end to end, a whole number of the new table's records (else
  // dbf::TableError); a long run is written as it stands.
  void append_rows(std::string_view rows);
  // Makes room for `count` rows after those appended, filled by write_reserved() and
  // counted by commit(). REQUIRES: no rows reserved yet and none appended afterwards; every
  // reserved row written before commit().
  void reserve_rows(uint32_t count);
  // Writes `rows`, whole records of the new table, as the reserved rows from `first` on.
  // Safe on several threads at once, each over rows of its own; their writes go to the
  // file at once, which ends a large table sooner than writes taking turns. A run of a
  // megabyte or more also starts its writeback to a table that is made durable. Throws
  // dbf::TableError.
  void write_reserved(uint32_t first, std::string_view rows);
  // Lays placeholder bytes where the first `rows` rows after those appended will go, beyond
  // those laid by earlier calls, so that the file's pages exist when the rows are written
  // over them: for a table whose rows are found by a long pass, laid while the pass runs.
  // Only a speed-up: a failure lays nothing more and is not reported. REQUIRES: no other call
  // on the writer at the same time; afterwards only reserved rows, at least `rows` of them.
  void lay_ahead(uint32_t rows);
  // Rows appended (and reserved) so far.
  uint32_t rows() const;
  // Writes the queued rows, makes the table durable and closes it, then renames it over
  // `dest`; with a transaction given at construction, closes it and leaves making it
  // durable and putting it in place to that transaction's commit.
  void commit();
  // Where the new table is being written.
  const std::filesystem::path& new_path() const { return temp_; }

 private:
  void write_batch();
  // Throws dbf::TableError once rows are reserved: they must stay the table's last.
  void refuse_after_reserved() const;

  std::filesystem::path dest_;
  std::filesystem::path temp_;
  std::unique_ptr<dbf::Table> table_;
  dbf::RecordBuffer blank_;
  dbf::RecordBuffer row_;
  std::string batch_;  // queued rows end to end
  size_t record_length_ = 0;
  uint32_t rows_ = 0;  // written
  uint32_t reserved_ = 0;  // rows after rows_ that write_reserved() fills
  int ahead_fd_ = -1;  // lay_ahead()'s own descriptor of the new table
  uint64_t laid_ahead_ = 0;  // bytes of rows lay_ahead() laid
  bool committed_ = false;
  bool renamed_by_transaction_ = false;
};

// Copies one field of a source row into a record of another table with the same type
// and width, carrying its null flag when either table has null flags.
class ColumnCopy {
 public:
  ColumnCopy(const dbf::Table& source, const dbf::Field& from, const dbf::Table& dest, const dbf::Field& to);
  void copy(const dbf::Row& row, dbf::RecordBuffer& out) const;
  // Leaves the field empty: null when it is nullable, blank otherwise.
  void set_empty(dbf::RecordBuffer& out) const;

 private:
  dbf::Field from_;
  dbf::Field to_;
  std::optional<dbf::Field> from_flags_;
  std::optional<dbf::Field> to_flags_;
};

// True when a row of `a` is laid out byte for byte as a row of `b`.
bool same_row_layout(const dbf::Table& a, const dbf::Table& b);

// Writes the rows `rows` of `source`, in that order, as a new table at `dest` with the
// same fields and code page, in `format` (by default the source's). Returns the rows written.
uint32_t copy_rows(const dbf::Table& source, std::span<const uint32_t> rows, const std::filesystem::path& dest,
                   std::optional<dbf::Format> format = std::nullopt);

}  // namespace vok::xbase
