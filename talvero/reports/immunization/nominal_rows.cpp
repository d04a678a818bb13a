#include "talvero/reports/immunization/nominal_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "platform/dbf/codepage.h"
#include "platform/dbf/date.h"
#include "platform/xbase/block_scan.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

constexpr size_t kCodeWidth = 6;

uint64_t packed(std::string_view bytes) {
  char b[8] = {' ', ' ', ' ', ' ', ' ', ' ', 0, 0};
  std::memcpy(b, bytes.data(), std::min(bytes.size(), kCodeWidth));
  uint64_t n = 0;
  std::memcpy(&n, b, 8);
  return n;
}

std::unordered_map<std::string, std::string> catalog_names(Session& session, std::string_view name,
                                                           std::initializer_list<std::string_view> key,
                                                           std::string_view desc, size_t width) {
  std::unordered_map<std::string, std::string> names;
  opendbf(session, name);
  xbase::WorkArea& area = session.areas.area(name);
  const dbf::Table& t = area.table();
  std::vector<dbf::Field> key_fields;
  for (const std::string_view k : key) key_fields.push_back(t.field(k));
  const dbf::Field d = t.field(desc);
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    std::string k;
    for (const dbf::Field& f : key_fields) k += row.raw(f);
    names.try_emplace(k, dbf::to_utf8(dbf::trim(row.raw(d).substr(0, std::min<size_t>(width, d.length))),
                                      t.codepage()));
  }
  session.areas.close(area.number());
  return names;
}

}  // namespace

std::string estab_number(std::string_view code) {
  code = dbf::trim(code);
  size_t digits = 0;
  while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
  code = code.substr(0, digits);
  while (code.size() > 1 && code.front() == '0') code.remove_prefix(1);
  return code.empty() ? "0" : std::string(code);
}

SlotCodes::SlotCodes(std::span<const std::string_view> codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    sorted_.emplace_back(packed(codes[i]), i);
    const std::string_view code = codes[i];
    const unsigned pair = static_cast<unsigned char>(code.empty() ? ' ' : code[0]) << 8 |
                          static_cast<unsigned char>(code.size() < 2 ? ' ' : code[1]);
    first_pairs_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
  std::sort(sorted_.begin(), sorted_.end());
}

std::optional<size_t> SlotCodes::find(std::string_view slot) const {
  const uint64_t key = packed(slot);
  const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<uint64_t, size_t>{key, 0});
  if (it == sorted_.end() || it->first != key) return std::nullopt;
  return it->second;
}

bool passed_over_identity(std::string_view dni) {
  const std::string_view id = dbf::trim_right(dni);
  return id.empty() || id == "00000000";
}

ResidenceNames ResidenceNames::read(Session& session, size_t width) {
  ResidenceNames n;
  n.dpto = catalog_names(session, "dpto", {"cod_dpto"}, "desc_dpto", width);
  n.prov = catalog_names(session, "prov", {"cod_dpto", "cod_prov"}, "desc_prov", width);
  n.dist = catalog_names(session, "dist", {"cod_dpto", "cod_prov", "cod_dist"}, "desc_dist", width);
  return n;
}

const std::string& ResidenceNames::find(const std::unordered_map<std::string, std::string>& names,
                                        const std::string& key) {
  static const std::string none;
  const auto it = names.find(key);
  return it == names.end() ? none : it->second;
}

void PersonRows::deliver(const DatedRecords& block) {
  const size_t key_width = index_.width();
  uint32_t write = 0;
  for (size_t r = 0; r < block.dates.size(); ++r) {
    const uint32_t made = index_.size();
    const uint32_t row = index_.add(block.keys.data() + r * key_width);
    if (row == made)
      labels_.append(std::string_view(block.labels).substr(r * label_length_, label_length_));
    for (; write < block.write_ends[r]; ++write) {
      const uint32_t w = block.writes[write];
      writes_.push_back({row, {w >> 1, (w & 1) != 0 ? kDashesMark : block.dates[r]}});
    }
  }
}

// A counting sort of the writes by row, each row's in reading order.
void PersonRows::lay_out_by_row() {
  row_starts_.assign(size() + 1, 0);
  for (const Write& w : writes_) ++row_starts_[w.row + 1];
  for (uint32_t r = 0; r < size(); ++r) row_starts_[r + 1] += row_starts_[r];
  std::vector<uint32_t> next(row_starts_.begin(), row_starts_.end() - 1);
  by_row_.resize(writes_.size());
  for (const Write& w : writes_) by_row_[next[w.row]++] = w.cell;
  std::vector<Write>().swap(writes_);
  written_in_.assign(columns_, 0);
  last_value_.assign(columns_, 0);
}

std::span<const DatedCell> PersonRows::cells(uint32_t row) {
  if (row_starts_.empty()) lay_out_by_row();
  cells_.clear();
  for (uint32_t i = row_starts_[row]; i < row_starts_[row + 1]; ++i) {
    const DatedCell& c = by_row_[i];
    if (written_in_[c.column] != row + 1) {
      written_in_[c.column] = row + 1;
      cells_.push_back({c.column, 0});
    }
    last_value_[c.column] = c.value;
  }
  std::sort(cells_.begin(), cells_.end(), [](const DatedCell& a, const DatedCell& b) { return a.column < b.column; });
  size_t kept = 0;
  for (const DatedCell& c : cells_)
    if (const int32_t v = last_value_[c.column]; v != 0) cells_[kept++] = {c.column, v};
  cells_.resize(kept);
  return cells_;
}

std::array<dbf::Field, reg::kSlots> slot_code_fields(const dbf::Table& records) {
  std::array<dbf::Field, reg::kSlots> fields;
  for (size_t k = 0; k < reg::kSlots; ++k) fields[k] = records.field(fmt::format("codigo{}", k + 1));
  return fields;
}

bool DatedRecords::end_record(size_t first_write, std::string_view dni, int32_t date) {
  if (writes.size() == first_write) return false;
  write_ends.push_back(static_cast<uint32_t>(writes.size()));
  const std::string_view id = dbf::trim_right(dni);
  keys.append(id);
  keys.append(dni.size() - id.size(), ' ');
  dates.push_back(date);
  return true;
}

void scan_person_records(const dbf::Table& table, const RecordSelection& selection, bool validado, size_t threads,
                         const std::function<void(size_t worker, const dbf::Row& row, DatedRecords& out)>& record,
                         PersonRows& rows) {
  const dbf::Field dni = table.field("dni");
  xbase::scan_blocks<DatedRecords>(
      table, {.threads = threads},
      [&](size_t worker, const xbase::RowBlock& block, DatedRecords& out) {
        out.clear();
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || !selection.in_period(row)) continue;
          const uint32_t e = selection.establishment(row);
          if (!selection.in_scope(row, e) || (validado && !selection.validado(row, e))) continue;
          if (passed_over_identity(row.raw(dni))) continue;
          record(worker, row, out);
        }
      },
      [&](const DatedRecords& block) { rows.deliver(block); });
}

std::string date_text(int32_t serial) {
  if (serial == kDashesMark) return "---";
  const dbf::Date d = dbf::Date::from_serial(serial);
  const int year = d.year();
  if (year < 0 || year > 9999) return fmt::format("{:02}-{:02}-{:04}", d.day(), d.month(), year);
  // Written digit by digit: a register writes a date for every dose of the year.
  const auto two = [](char* at, int n) { at[0] = static_cast<char>('0' + n / 10), at[1] = static_cast<char>('0' + n % 10); };
  std::string text = "00-00-0000";
  two(text.data(), d.day());
  two(text.data() + 3, d.month());
  two(text.data() + 6, year / 100);
  two(text.data() + 8, year % 100);
  return text;
}

}  // namespace vok::talvero
