#include "talvero/import/rules/month_replacement.h"

#include <fmt/format.h>

#include <cstring>
#include <string>
#include <system_error>

#include "platform/files/resolve.h"
#include "register/tables.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

dbf::CreateOptions same_layout(const dbf::Table& t) { return {.format = t.format(), .codepage = t.codepage()}; }

// Rows are staged in batches of about this many bytes.
constexpr size_t kStageBytes = 8u << 20;

bool holds_month(const dbf::Table& t, const DatedInMonth& in_month) {
  for (uint32_t i = 0, n = t.record_count(); i < n; ++i) {
    const dbf::Row row = t.row(i);
    if (!row.deleted() && in_month(row)) return true;
  }
  return false;
}

}  // namespace

DatedInMonth::DatedInMonth(const dbf::Table& table, int year, int month) : fecha_(table.field("fecha")) {
  if (fecha_.type != dbf::type::Date) throw dbf::TableError(table.path(), "the field fecha is no date");
  const std::string prefix = fmt::format("{:04}{:02}", year, month);
  std::memcpy(prefix_, prefix.data(), sizeof prefix_);
}

bool DatedInMonth::operator()(const dbf::Row& row) const {
  return std::memcmp(row.data() + fecha_.offset, prefix_, sizeof prefix_) == 0;
}

MonthReplacement::MonthReplacement(const fs::path& year_table, const fs::path& empty_template, int year, int month) {
  std::error_code error;
  if (!fs::exists(year_table, error)) {
    const dbf::Table model = dbf::Table::open(empty_template, dbf::Access::ReadOnly);
    const DatedInMonth has_fecha(model, year, month);  // throws for a template without it
    writer_ = std::make_unique<xbase::TableWriter>(year_table, model.fields(), same_layout(model));
    return;
  }
  const dbf::Table& old = old_.emplace(dbf::Table::open(year_table, dbf::Access::Exclusive));
  const DatedInMonth in_month(old, year, month);
  if (!holds_month(old, in_month)) {
    kept_ = old.record_count();
    return;
  }
  writer_ = std::make_unique<xbase::TableWriter>(year_table, old.fields(), same_layout(old));
  if (writer_->table().record_length() != old.record_length())
    throw dbf::TableError(year_table, "its rows can't be carried into a table of the same fields");
  dbf::RecordBuffer copy;
  old.scan([&](const dbf::Row& row) {
    if (in_month(row)) return;
    copy.bytes().assign(row.data(), old.record_length());
    writer_->append(copy);
    ++kept_;
  });
}

void MonthReplacement::append(const dbf::RecordBuffer& record) {
  if (writer_) {
    writer_->append(record);
    return;
  }
  batch_.push_back(record);
  if (batch_.size() * old_->record_length() >= kStageBytes) stage_batch();
}

void MonthReplacement::stage_batch() {
  old_->stage(batch_);
  batch_.clear();
}

uint32_t MonthReplacement::rows() const {
  if (writer_) return writer_->rows();
  return old_->record_count() + old_->staged_count() + static_cast<uint32_t>(batch_.size());
}

void MonthReplacement::commit() {
  if (!writer_) {
    stage_batch();
    old_->commit_staged();
    old_.reset();
    return;
  }
  old_.reset();
  writer_->commit();
}

MonthReplacement replace_month(const Session& session, const ImportMonth& month, std::string_view kind) {
  const std::string name(kind);
  return MonthReplacement(files::resolve(month.year_folder / reg::year_table_file_name(name, month.year)),
                          files::resolve(session.state._pathdatos / reg::year_template_file_name(name)), month.year,
                          month.month);
}

}  // namespace vok::talvero
