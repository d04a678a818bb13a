/*
 * Stores cell edits in the shown table and remembers, per row, what they changed. store_row checks
 * all edits against a copy of the record, takes the row's old values, writes the record and then
 * works out the differences. rows_ carries this from call to call, and changed_rows and empty read
 * it. Both sides of a comparison go through comparable_value, so padding alone never counts as a
 * change.
 */
#include "quilmaro/results/correccion.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/text/latin_case.h"
#include "quilmaro/checks/general_checks.h"

namespace vok::quilmaro {
namespace {

constexpr int kMessageFlags = 99;  // flag 100 is never examined

bool same_name(std::string_view a, std::string_view b) { return text::equal_ignoring_latin_case(a, b); }

bool is_number(const dbf::Field& f) { return f.type == dbf::type::Numeric || f.type == dbf::type::Float; }

// The fields a correction compares and writes: the 34 and the care unit the table has.
std::vector<std::pair<std::string, dbf::Field>> compared_fields(const dbf::Table& table) {
  std::vector<std::pair<std::string, dbf::Field>> out;
  // Fields the table lacks are left out, so the values before and after an edit cover the same set
  // for a given table.
  for (const std::string_view name : kWrittenBackFields)
    if (const std::optional<dbf::Field> f = table.find_field(name)) out.emplace_back(std::string(name), *f);
  if (const std::optional<dbf::Field> f = table.find_field(kCareUnitField))
    out.emplace_back(std::string(kCareUnitField), *f);
  return out;
}

// The value typed into `f`, as it is stored; nullopt when a number is none or too wide.
std::optional<std::string> stored_value(const dbf::Field& f, std::string_view typed, dbf::Codepage cp) {
  if (!is_number(f)) return dbf::from_utf8(text::upper_latin(typed), cp);
  const std::string_view digits = dbf::trim(typed);
  int64_t value = 0;
  // The whole text must be one integer: "12a", "1.5", "+5" and an emptied cell are refused. The
  // width is tested on the rewritten number, so "007" fits a field of length 2 as "7", while "-10"
  // doesn't.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (std::to_string(value).size() > f.length) return std::nullopt;
  return std::to_string(value);
}

}  // namespace

bool is_key_field(std::string_view field) {
  return std::any_of(kKeyFields.begin(), kKeyFields.end(), [&](std::string_view k) { return same_name(k, field); });
}

std::string row_messages(const dbf::Table& table, const dbf::Row& row) {
  std::string out;
  // Flags are tested one by one in check order, so the messages come out ascending whatever the
  // order of the table's columns.
  for (int k = 1; k <= kMessageFlags && k <= kGeneralCheckCount; ++k) {
    const std::optional<dbf::Field> flag = table.find_field(flag_field_name(k));
    if (flag && row.integer(*flag) == 1) out.append(general_check_message(k)).push_back('\n');
  }
  return out;
}

std::string comparable_value(const dbf::Row& row, const dbf::Field& field) {
  // A number is rewritten from its value, so a stored "  7" and a typed "7" compare equal.
  if (is_number(field)) return std::to_string(row.integer(field));
  return std::string(dbf::trim_right(row.text(field)));
}

std::optional<std::string> Corrections::store_row(const std::filesystem::path& path, std::string_view tabla,
                                                  uint32_t position, const std::vector<CellEdit>& edits) {
  dbf::Table table = dbf::Table::open(path, dbf::Access::Shared);
  // position counts from 1 and recno from 0, so position 3 is record 2. Refusing 0 here also keeps
  // the unsigned subtraction below from wrapping.
  if (position < 1 || position > table.record_count())
    return fmt::format("La tabla {} no tiene la fila {}.", tabla, position);
  const uint32_t recno = position - 1;
  // Edits go into this copy, and the table is written only after the loop, so a refusal at the
  // third edit leaves the first two unstored. When a field is given twice, the later value wins.
  dbf::RecordBuffer record = table.read_record(recno);
  for (const CellEdit& edit : edits) {
    if (is_key_field(edit.field)) return fmt::format("El campo {} no se puede corregir.", edit.field);
    const std::optional<dbf::Field> f = table.find_field(edit.field);
    if (!f) return fmt::format("La tabla {} no tiene el campo {}.", tabla, edit.field);
    const std::optional<std::string> value = stored_value(*f, edit.value, table.codepage());
    if (!value) return fmt::format("Valor no válido para {}: {}", edit.field, edit.value);
    if (is_number(*f)) {
      // stoll can't fail here, as stored_value made the text from an int64_t.
      record.set_integer(*f, std::stoll(*value));
    } else {
      record.set_text(*f, *value);
    }
  }
  // Set for any accepted edit, even one that leaves the values as they were.
  if (const std::optional<dbf::Field> modified = table.find_field("modified")) record.set_integer(*modified, 1);

  const std::pair<std::string, uint32_t> at{path.string(), position};
  auto found = rows_.find(at);
  // The old values are read only on the row's first edit and must be read before write_record. If
  // that write throws, the new entry has an empty after and changed_rows passes over it.
  if (found == rows_.end()) {
    ChangedRow row{path.string(), std::string(tabla), position, {}, {}, {}};
    const dbf::Row old = table.row(recno);
    for (size_t i = 0; i < kKeyFields.size(); ++i)
      if (const std::optional<dbf::Field> f = table.find_field(kKeyFields[i])) row.key[i] = comparable_value(old, *f);
    for (const auto& [name, f] : compared_fields(table)) row.before[name] = comparable_value(old, f);
    found = rows_.emplace(at, std::move(row)).first;
  }
  table.write_record(recno, record);
  ChangedRow& row = found->second;
  // Rebuilt from nothing on each call: a row taken from "M" to "F" and back to "M" ends with an
  // empty after and no longer counts as changed.
  row.after.clear();
  for (const auto& [name, f] : compared_fields(table)) {
    std::string now = comparable_value(record.row(), f);
    if (now != row.before[name]) row.after[name] = std::move(now);
  }
  return std::nullopt;
}

std::vector<ChangedRow> Corrections::changed_rows() const {
  std::vector<ChangedRow> out;
  for (const auto& [_, row] : rows_)
    if (!row.after.empty()) out.push_back(row);
  return out;
}

// Rows edited back to their old values remain in rows_, so testing rows_.empty() would not give
// the same answer.
bool Corrections::empty() const {
  return std::all_of(rows_.begin(), rows_.end(), [](const auto& entry) { return entry.second.after.empty(); });
}

}  // namespace vok::quilmaro
