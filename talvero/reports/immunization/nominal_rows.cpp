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

std::string ResidenceNames::find(const std::unordered_map<std::string, std::string>& names, const std::string& key) {
  const auto it = names.find(key);
  return it == names.end() ? std::string() : it->second;
}

void PersonRows::deliver(const DatedRecords& block) {
  uint32_t key_begin = 0, write = 0;
  for (size_t r = 0; r < block.dates.size(); ++r) {
    std::string key = block.keys.substr(key_begin, block.key_ends[r] - key_begin);
    key_begin = block.key_ends[r];
    auto [it, added] = row_of_.try_emplace(key, static_cast<uint32_t>(rows_.size()));
    if (added)
      rows_.push_back({std::move(key), block.labels.substr(r * label_length_, label_length_),
                       std::vector<int32_t>(columns_, 0)});
    PersonRow& p = rows_[it->second];
    for (; write < block.write_ends[r]; ++write) {
      const uint32_t w = block.writes[write];
      p.columns[w >> 1] = (w & 1) != 0 ? kDashesMark : block.dates[r];
    }
  }
}

std::array<dbf::Field, reg::kSlots> slot_code_fields(const dbf::Table& records) {
  std::array<dbf::Field, reg::kSlots> fields;
  for (size_t k = 0; k < reg::kSlots; ++k) fields[k] = records.field(fmt::format("codigo{}", k + 1));
  return fields;
}

bool DatedRecords::end_record(size_t first_write, std::string_view dni, int32_t date) {
  if (writes.size() == first_write) return false;
  write_ends.push_back(static_cast<uint32_t>(writes.size()));
  keys.append(dbf::trim_right(dni));
  key_ends.push_back(static_cast<uint32_t>(keys.size()));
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
  return fmt::format("{:02}-{:02}-{:04}", d.day(), d.month(), d.year());
}

}  // namespace vok::talvero
