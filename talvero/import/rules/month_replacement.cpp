/*
 * Swaps one month's rows in a year table by one of two routes, chosen when the object is built.
 * With writer_ set, a whole new table is written; without it, rows collect in batch_ and are
 * staged on old_ behind the stored ones. append(), append_rows(), rows() and finish() all branch
 * on writer_, so it must not change afterwards. finish() has to run before the transaction
 * commits, since it flushes the batch or completes the new table.
 */
#include "talvero/import/rules/month_replacement.h"

#include <fmt/format.h>

#include <atomic>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/files/resolve.h"
#include "register/tables.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

dbf::CreateOptions same_layout(const dbf::Table& t) { return {.format = t.format(), .codepage = t.codepage()}; }

// Rows are staged in batches of about this many bytes.
constexpr size_t kStageBytes = 8u << 20;
constexpr size_t kDirectStageBytes = 1u << 20;

// The year's rows are read in parts at once: reading them is what a first import waits on.
bool holds_month(const dbf::Table& t, const DatedInMonth& in_month) {
  const std::string_view rows = t.rows_bytes(0, t.record_count());
  const size_t length = t.record_length();
  const size_t parts = xbase::worker_count();
  std::atomic<bool> found = false;
  xbase::run_parts(parts, [&](size_t part) {
    const char* row = rows.data() + xbase::part_begin(part, parts, t.record_count()) * length;
    const char* const end = rows.data() + xbase::part_begin(part + 1, parts, t.record_count()) * length;
    // A row marked '*' is deleted and does not count as holding the month. The flag only lets the
    // other parts stop early, so relaxed order is enough; the answer is read after run_parts()
    // returns.
    for (; row != end && !found.load(std::memory_order_relaxed); row += length)
      if (*row != '*' && in_month.holds(row)) found = true;
  });
  return found;
}

// Rows are staged only on a table whose file ends with its rows and the end-of-file
// marker; one with more after them (rows another program left uncounted) is written anew.
bool ends_after_its_rows(const dbf::Table& t) {
  std::error_code error;
  const uintmax_t size = fs::file_size(t.path(), error);
  // The last 1 is the end-of-file marker: a 300-byte header and ten rows of 100 bytes allow up to
  // 1301 bytes. The cast keeps the product from overflowing 32 bits. A size that can't be read
  // counts as false, which leads to the full rewrite.
  return !error && size <= t.header_length() + static_cast<uint64_t>(t.record_count()) * t.record_length() + 1;
}

}  // namespace

DatedInMonth::DatedInMonth(const dbf::Table& table, int year, int month) : fecha_(table.field("fecha")) {
  if (fecha_.type != dbf::type::Date) throw dbf::TableError(table.path(), "el campo fecha no es de tipo fecha");
  const std::string prefix = fmt::format("{:04}{:02}", year, month);
  // For 2024 and 7 the prefix is "202407": "2024" goes to year_ and "07" to month_ as raw bytes,
  // so holds() compares two integers and parses no date.
  std::memcpy(&year_, prefix.data(), sizeof year_);
  std::memcpy(&month_, prefix.data() + sizeof year_, sizeof month_);
}

MonthReplacement::MonthReplacement(const fs::path& year_table, const fs::path& empty_template, int year, int month,
                                   dbf::Transaction& transaction) {
  std::error_code error;
  if (fs::exists(year_table, error)) {
    replace_existing(year_table, year, month, transaction);
    return;
  }
  const dbf::Table model = dbf::Table::open(empty_template, dbf::Access::ReadOnly);
  start_empty(year_table, model.fields(), same_layout(model), year, month, transaction);
}

MonthReplacement::MonthReplacement(const fs::path& year_table, const std::vector<dbf::FieldDef>& fields,
                                   const dbf::CreateOptions& options, int year, int month,
                                   dbf::Transaction& transaction) {
  std::error_code error;
  if (fs::exists(year_table, error))
    replace_existing(year_table, year, month, transaction);
  else
    start_empty(year_table, fields, options, year, month, transaction);
}

void MonthReplacement::start_empty(const fs::path& year_table, const std::vector<dbf::FieldDef>& fields,
                                   const dbf::CreateOptions& options, int year, int month,
                                   dbf::Transaction& transaction) {
  writer_ = std::make_unique<xbase::TableWriter>(year_table, fields, options, &transaction);
  const DatedInMonth has_fecha(writer_->table(), year, month);  // throws for a layout without it
}

void MonthReplacement::replace_existing(const fs::path& year_table, int year, int month,
                                        dbf::Transaction& transaction) {
  dbf::Table& old = old_.emplace(dbf::Table::open(year_table, dbf::Access::Exclusive));
  const DatedInMonth in_month(old, year, month);
  // Staging needs both conditions: no live row of the month to remove, and nothing behind the rows
  // that new ones would collide with. Deleted rows then stay in the file and count in kept_,
  // because it must be the row number where the new rows start.
  if (!holds_month(old, in_month) && ends_after_its_rows(old)) {
    kept_ = old.record_count();
    transaction.stage_on(old);
    return;
  }
  writer_ = std::make_unique<xbase::TableWriter>(year_table, old.fields(), same_layout(old), &transaction);
  // Rows are copied below as raw bytes, not field by field, so both layouts must have the same
  // length.
  if (writer_->table().record_length() != old.record_length())
    throw dbf::TableError(year_table, "sus filas no se pueden pasar a una tabla de los mismos campos");
  old.scan([&](const dbf::Row& row) {
    if (in_month(row)) return;
    writer_->append_rows(std::string_view(row.data(), old.record_length()));
    ++kept_;
  });
}

void MonthReplacement::append(const dbf::RecordBuffer& record) {
  if (writer_) {
    writer_->append(record);
    return;
  }
  append_rows(record.bytes());
}

void MonthReplacement::append_rows(std::string_view rows) {
  const size_t length = table().record_length();
  // A partial record would shift every row after it, so the length is checked before either route
  // takes a byte: 250 bytes for 100-byte records are refused.
  if (rows.size() % length != 0) throw dbf::TableError(table().path(), "se agregó un registro con la estructura de otra tabla");
  if (writer_) {
    writer_->append_rows(rows);
    return;
  }
  if (rows.size() >= kDirectStageBytes) {  // worth a write of its own: not copied
    // Rows already waiting in the batch were appended earlier, so they are staged first to keep
    // the order.
    stage_batch();
    old_->stage_rows(rows);
    return;
  }
  // The extra record length lets a batch just under the limit take one more row without growing.
  // Clearing the batch normally keeps its capacity, so this reserve is seldom repeated.
  if (batch_.capacity() < kStageBytes) batch_.reserve(kStageBytes + length);
  batch_ += rows;
  if (batch_.size() >= kStageBytes) stage_batch();
}

void MonthReplacement::stage_batch() {
  old_->stage_rows(batch_);
  batch_.clear();
}

uint32_t MonthReplacement::rows() const {
  if (reader_) return reader_->record_count();
  if (writer_) return writer_->rows();
  // Rows still in the batch are counted too: 1000 stored, 200 staged and 500 waiting bytes of
  // 100-byte rows give 1205.
  return old_->record_count() + old_->staged_count() + static_cast<uint32_t>(batch_.size() / old_->record_length());
}

void MonthReplacement::finish() {
  if (!writer_) {
    stage_batch();
    return;
  }
  writer_->commit();
  // Opened only after the writer has committed, so that table() and rows() now answer from the
  // finished file, still under its new path until the transaction puts it in place.
  reader_.emplace(dbf::Table::open(writer_->new_path(), dbf::Access::ReadOnly));
}

MonthReplacement replace_month(const Session& session, const ImportMonth& month, std::string_view kind,
                               dbf::Transaction& transaction) {
  const std::string name(kind);
  return MonthReplacement(files::resolve(month.year_folder / reg::year_table_file_name(name, month.year)),
                          files::resolve(session.state._pathdatos / reg::year_template_file_name(name)), month.year,
                          month.month, transaction);
}

}  // namespace vok::talvero
