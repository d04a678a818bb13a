/*
 * Fills a new table under a temporary path and puts it in the place of the destination only at
 * commit, or leaves that step to a transaction. Appended rows gather in a batch that goes to the
 * engine when it is large enough; reserved rows follow them and are written directly by position.
 * The order is therefore appends, then reserve_rows(), then write_reserved(), then commit(). The
 * copying helpers at the end move selected rows between tables through this writer, whole when the
 * layouts agree and field by field when they don't.
 */
#include "platform/xbase/table_writer.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/files/beside.h"
#include "platform/files/file_error.h"

namespace vok::xbase {

namespace {
// Rows go to the engine in batches of about this many bytes: one write and one sync each.
constexpr size_t kBatchBytes = size_t{8} << 20;
// Reserved rows of at least this many bytes start their own writeback.
constexpr size_t kWritebackRun = size_t{1} << 20;
}

// dest_ is declared before temp_, so temp_ is computed from the stored path and not from the
// parameter, which has been moved from by then.
TableWriter::TableWriter(std::filesystem::path dest, const std::vector<dbf::FieldDef>& fields,
                         const dbf::CreateOptions& options, dbf::Transaction* transaction)
    : dest_(std::move(dest)),
      temp_(transaction ? transaction->replacement(dest_) : files::beside_path(dest_)),
      renamed_by_transaction_(transaction != nullptr) {
  dbf::CreateOptions create = options;
  if (transaction) create.durability = dbf::Durability::AtCommit;  // the commit flushes its replacements
  table_ = std::make_unique<dbf::Table>(dbf::Table::create(temp_, fields, create));
  record_length_ = table_->record_length();
  // append() tests the size after adding, so a batch can pass the limit by less than one record;
  // the extra room spares a reallocation there.
  batch_.reserve(kBatchBytes + record_length_);
  blank_ = table_->blank_record();
  row_ = blank_;
}

dbf::RecordBuffer& TableWriter::blank_row() {
  // Restores the whole record, so no value or null flag of the previous row carries over into the
  // next one.
  row_.bytes() = blank_.bytes();
  return row_;
}

TableWriter::~TableWriter() {
  if (ahead_fd_ >= 0) ::close(ahead_fd_);
  if (committed_) return;
  // The table is closed before its file is removed. A commit() that threw also ends here, since
  // committed_ is set only as its last step.
  table_.reset();
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

void TableWriter::refuse_after_reserved() const {
  if (reserved_ != 0) throw dbf::TableError(temp_, "se agregaron filas después de las reservadas");
}

void TableWriter::append(const dbf::RecordBuffer& record) {
  refuse_after_reserved();
  if (record.bytes().size() != record_length_)
    throw dbf::TableError(temp_, "se agregó un registro con la estructura de otra tabla");
  batch_ += record.bytes();
  if (batch_.size() >= kBatchBytes) write_batch();
}

void TableWriter::append_rows(std::string_view rows) {
  refuse_after_reserved();
  if (rows.size() % record_length_ != 0)
    throw dbf::TableError(temp_, "se agregó un registro con la estructura de otra tabla");
  // Runs under 1 MiB (an eighth of a batch) join the queue; copying longer ones into it would cost
  // more than it saves.
  if (rows.size() < kBatchBytes / 8) {
    batch_ += rows;
    if (batch_.size() >= kBatchBytes) write_batch();
    return;
  }
  // The queued rows came first, so they must reach the table before this run does.
  write_batch();
  table_->append_rows(rows);
  rows_ += static_cast<uint32_t>(rows.size() / record_length_);
}

void TableWriter::reserve_rows(uint32_t count) {
  // Reserved rows lie after the appended ones, so the queue has to be in the table before room is
  // made behind it.
  write_batch();
  table_->reserve_staged(count);
  reserved_ = count;
}

void TableWriter::write_reserved(uint32_t first, std::string_view rows) {
  table_->write_staged(first, rows);
  if (rows.size() >= kWritebackRun) table_->start_writeback_of_staged(first, static_cast<uint32_t>(rows.size() / record_length_));
}

void TableWriter::lay_ahead(uint32_t rows) {
  if (laid_ahead_ == UINT64_MAX) return;  // a laying failed
  // Bytes counted from the first row not yet appended. With 100-byte records and 50,000 rows this
  // is 5,000,000: four full blocks of 1,048,576 and one of 805,696, unless a write comes up short.
  const uint64_t want = uint64_t{rows} * record_length_;
  if (want <= laid_ahead_) return;
  if (ahead_fd_ < 0) ahead_fd_ = ::open(temp_.c_str(), O_WRONLY | O_CLOEXEC);
  // Blocks of one size from a buffer that stays in the cache; what they lay is written over.
  static const std::string placeholder(kWritebackRun, '\0');
  // rows() includes the queued rows, so the placeholders start beyond where the batch will land.
  // laid_ahead_ is relative to this start, which must stay the same from one call to the next.
  const uint64_t start = table_->header_length() + uint64_t{this->rows()} * record_length_;
  while (ahead_fd_ >= 0 && laid_ahead_ < want) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(want - laid_ahead_, placeholder.size()));
    const ssize_t n = ::pwrite(ahead_fd_, placeholder.data(), size, static_cast<off_t>(start + laid_ahead_));
    // A short write is continued from where it stopped; only an error or no progress ends the
    // loop.
    if (n <= 0) break;
    laid_ahead_ += static_cast<uint64_t>(n);
  }
  // A failed open also arrives here, having skipped the loop. The marker value makes later calls
  // return at once.
  if (laid_ahead_ < want) laid_ahead_ = UINT64_MAX;
}

uint32_t TableWriter::rows() const {
  return rows_ + reserved_ + static_cast<uint32_t>(batch_.size() / record_length_);
}

void TableWriter::write_batch() {
  if (batch_.empty()) return;
  table_->append_rows(batch_);
  rows_ += static_cast<uint32_t>(batch_.size() / record_length_);
  batch_.clear();
}

// The order matters: queued rows are written, staged rows are counted in, the data is flushed, the
// table is closed, and only then does the rename make it visible. If any step throws, committed_
// stays false and the destructor removes the new file.
void TableWriter::commit() {
  write_batch();
  if (reserved_ != 0) table_->commit_staged();
  if (!renamed_by_transaction_) table_->flush();
  table_.reset();
  // The file must outlive this writer for the transaction to rename it, so the destructor is told
  // to leave it alone.
  if (renamed_by_transaction_) {
    committed_ = true;
    return;
  }
  std::error_code ec;
  std::filesystem::rename(temp_, dest_, ec);
  if (ec) throw dbf::TableError(dest_, fmt::format("no se puede reemplazar con la tabla nueva: {}", files::error_text(ec)));
  committed_ = true;
}

ColumnCopy::ColumnCopy(const dbf::Table& source, const dbf::Field& from, const dbf::Table& dest, const dbf::Field& to)
    : from_(from), to_(to), from_flags_(source.null_flags_field()), to_flags_(dest.null_flags_field()) {}

void ColumnCopy::copy(const dbf::Row& row, dbf::RecordBuffer& out) const {
  if (from_.null_bit >= 0 && row.is_null(from_, from_flags_)) {
    set_empty(out);
    return;
  }
  // Cleared explicitly, so that the result doesn't depend on the flag the record held before.
  if (to_.null_bit >= 0) out.set_null(to_, to_flags_, false);
  out.set_raw(to_, row.raw(from_));
}

void ColumnCopy::set_empty(dbf::RecordBuffer& out) const {
  if (to_.null_bit >= 0)
    out.set_null(to_, to_flags_, true);
  else
    out.set_null(to_, std::nullopt, true);  // blanks the field, zeroes a binary one
}

bool same_row_layout(const dbf::Table& a, const dbf::Table& b) {
  if (a.record_length() != b.record_length() || a.fields().size() != b.fields().size()) return false;
  // Names are not compared: only where the bytes lie and how they are read decides whether a row
  // can be copied whole.
  const auto same_field = [](const dbf::Field& x, const dbf::Field& y) {
    return x.offset == y.offset && x.length == y.length && x.decimals == y.decimals && x.type == y.type &&
           x.null_bit == y.null_bit;
  };
  for (size_t i = 0; i < a.fields().size(); ++i)
    if (!same_field(a.field(i), b.field(i))) return false;
  const auto& fa = a.null_flags_field();
  const auto& fb = b.null_flags_field();
  return fa.has_value() == fb.has_value() && (!fa || same_field(*fa, *fb));
}

uint32_t copy_rows(const dbf::Table& source, std::span<const uint32_t> rows, const std::filesystem::path& dest,
                   std::optional<dbf::Format> format) {
  TableWriter writer(dest, source.fields(), {.format = format.value_or(source.format()), .codepage = source.codepage()});
  const dbf::Table& out_table = writer.table();
  std::vector<ColumnCopy> columns;
  for (size_t i = 0; i < source.fields().size(); ++i)
    columns.emplace_back(source, source.field(i), out_table, out_table.field(i));
  // Rows of the same layout are copied whole; a null field is then emptied as a column copy
  // empties it.
  const bool whole_rows = same_row_layout(source, out_table);
  std::vector<size_t> nullable;
  for (size_t i = 0; i < source.fields().size(); ++i)
    if (source.field(i).null_bit >= 0) nullable.push_back(i);
  const std::optional<dbf::Field>& flags = source.null_flags_field();
  for (const uint32_t recno : rows) {
    const dbf::Row row = source.row(recno);
    dbf::RecordBuffer& record = writer.blank_row();
    if (whole_rows) {
      // Byte 0 is the deletion mark. It keeps the blank record's value, so a deleted source row
      // that is listed in rows is written as a live one.
      std::memcpy(record.bytes().data() + 1, row.data() + 1, source.record_length() - 1);
      for (const size_t i : nullable)
        if (row.is_null(source.field(i), flags)) columns[i].set_empty(record);
    } else {
      for (const ColumnCopy& c : columns) c.copy(row, record);
    }
    writer.append(record);
  }
  writer.commit();
  // Works after commit() has closed the table, because rows() reads only the writer's own
  // counters; out_table is no longer valid here.
  return writer.rows();
}

}  // namespace vok::xbase
