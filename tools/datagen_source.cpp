/*
 * Converts a text source into a dBASE table in two stages. read_source() checks the layout of the
 * file and returns rows of strings already rearranged into field order; write_table_from_source()
 * then converts each string by its field's type and stores the records. The value checks throw
 * std::invalid_argument without knowing the line, and the writer rethrows it as a SourceError that
 * carries the line kept in the row. Nothing replaces the earlier table until every row has passed.
 */
#include "tools/datagen_source.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/dbf/codepage.h"
#include "platform/dbf/numeric.h"
#include "platform/dbf/table.h"

namespace vok::datagen {
namespace {

namespace fs = std::filesystem;

constexpr dbf::Codepage kCodepage = dbf::Codepage::CP1252;

// Returns a view into `s`, so the result lives no longer than the text behind it.
std::string_view trim_blanks(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // At least one other character exists here, so find_last_not_of() can't return npos.
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Empty values are kept, since a value's position decides its field: "a||b|" gives four values,
// "a", "", "b" and "".
std::vector<std::string> split_values(std::string_view line) {
  std::vector<std::string> values;
  size_t start = 0;
  while (true) {
    const size_t bar = line.find('|', start);
    // Without a further bar the count is npos, which takes the rest of the line; after a trailing
    // bar that rest is empty.
    values.emplace_back(trim_blanks(line.substr(start, bar == std::string_view::npos ? bar : bar - start)));
    if (bar == std::string_view::npos) return values;
    start = bar + 1;
  }
}

// The test comes before splitting, so a row whose first value begins with '#' counts as a comment
// too.
bool skipped(std::string_view line) {
  const std::string_view t = trim_blanks(line);
  return t.empty() || t.front() == '#';
}

// Position of each header name among `fields`; every field must be named exactly once.
std::vector<size_t> read_header(const fs::path& path, int line, std::string_view text,
                                const std::vector<dbf::FieldDef>& fields) {
  // The result maps source column to field index: for fields a, b, c the header "c | a | b" gives
  // {2, 0, 1}. As it is a full permutation, read_source() fills every slot of a row with it.
  const std::vector<std::string> names = split_values(text);
  std::vector<size_t> order;
  std::vector<bool> seen(fields.size(), false);
  for (const std::string& name : names) {
    size_t i = 0;
    while (i < fields.size() && !dbf::same_field_name(fields[i].name, name)) ++i;
    if (i == fields.size()) throw SourceError(path, line, fmt::format("the header names '{}', which is no field of the table", name));
    if (seen[i]) throw SourceError(path, line, fmt::format("the header names '{}' twice", name));
    seen[i] = true;
    order.push_back(i);
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i]) throw SourceError(path, line, fmt::format("the header lacks the field '{}'", fields[i].name));
  }
  return order;
}

void set_text(dbf::RecordBuffer& record, const dbf::Field& f, const std::string& value, const std::string& name) {
  const std::string bytes = dbf::from_utf8(value, kCodepage);
  // Converting back shows whether anything was lost: a character without a CP1252 code doesn't
  // survive the round trip.
  if (dbf::to_utf8(bytes, kCodepage) != value)
    throw std::invalid_argument(fmt::format("{}: '{}' has characters that code page 1252 lacks", name, value));
  // The length is measured after conversion, because the field counts CP1252 bytes: "ñ" is two
  // bytes in UTF-8 but one here.
  if (bytes.size() > f.length)
    throw std::invalid_argument(fmt::format("{}: '{}' is longer than its {} characters", name, value, f.length));
  record.set_text(f, bytes);
}

void set_number(dbf::RecordBuffer& record, const dbf::Field& f, const std::string& value, const std::string& name) {
  double v = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, v);
  // from_chars() stops at the first character it can't use, so "12x" parses as 12 and only the
  // check of the end pointer rejects it. A leading '+' is refused as well.
  if (ec != std::errc() || ptr != end) throw std::invalid_argument(fmt::format("{}: '{}' is not a number", name, value));
  if (f.decimals == 0 && std::trunc(v) != v)
    throw std::invalid_argument(fmt::format("{}: '{}' is not a whole number", name, value));
  // str() fills the width with asterisks when a number doesn't fit, so 100 for N(2,0) is caught
  // here rather than stored as overflow.
  if (dbf::str(v, f.length, f.decimals).find('*') != std::string::npos)
    throw std::invalid_argument(fmt::format("{}: {} does not fit N({},{})", name, value, f.length, f.decimals));
  record.set_number(f, v);
}

// `fields`, `handles` and row.values run in parallel: index i means the same field in all three.
dbf::RecordBuffer record_of(const dbf::Table& table, const std::vector<dbf::FieldDef>& fields,
                            const std::vector<dbf::Field>& handles, const SourceRow& row) {
  dbf::RecordBuffer record = table.blank_record();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& value = row.values[i];
    // The blank record already holds the empty form of the field; an empty string passed to
    // set_number() would be rejected as not a number.
    if (value.empty()) continue;
    if (fields[i].type == dbf::type::Character) {
      set_text(record, handles[i], value, fields[i].name);
    } else {
      set_number(record, handles[i], value, fields[i].name);
    }
  }
  return record;
}

}  // namespace

SourceError::SourceError(const fs::path& path, int line, const std::string& what)
    : std::runtime_error(line > 0 ? fmt::format("{}, line {}: {}", path.string(), line, what)
                                  : fmt::format("{}: {}", path.string(), what)),
      path_(path),
      line_(line) {}

std::vector<SourceRow> read_source(const fs::path& path, const std::vector<dbf::FieldDef>& fields) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path, 0, "the file is missing or can't be read");
  std::vector<SourceRow> rows;
  std::optional<std::vector<size_t>> order;
  std::string text;
  // Skipped lines are counted too, so the numbers in messages match what an editor shows.
  for (int line = 1; std::getline(in, text); ++line) {
    // This has to precede the header check, or the three bytes would become part of the first
    // field name or hide a leading '#'.
    if (line == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // editors on Windows add a BOM
    // The stream is binary, so the '\r' of a Windows line ending is still there on every platform.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (skipped(text)) continue;
    // The first line that isn't skipped is the header; all later ones are rows.
    if (!order) {
      order = read_header(path, line, text, fields);
      continue;
    }
    std::vector<std::string> values = split_values(text);
    // Also guards the indexing below, as `order` has exactly one entry per field.
    if (values.size() != fields.size())
      throw SourceError(path, line, fmt::format("{} values where the header names {}", values.size(), fields.size()));
    SourceRow row{line, std::vector<std::string>(fields.size())};
    // With the order {2, 0, 1}, the first value of the line lands in slot 2.
    for (size_t k = 0; k < values.size(); ++k) row.values[(*order)[k]] = std::move(values[k]);
    rows.push_back(std::move(row));
  }
  // getline() ends the loop both at the end of the file and on a read error; without this check a
  // partly read source would pass as a shorter table.
  if (in.bad()) throw SourceError(path, 0, "the file can't be read");
  // Reached for an empty file or one of comments alone. A header without rows is valid and gives
  // an empty table.
  if (!order) throw SourceError(path, 0, "the header line naming the fields is missing");
  return rows;
}

void write_table_from_source(const fs::path& source_path, const fs::path& table_path,
                             const std::vector<dbf::FieldDef>& fields) {
  // Read before the scratch file exists, so a layout mistake leaves nothing to clean up.
  const std::vector<SourceRow> rows = read_source(source_path, fields);
  // Written beside and renamed over, so that a mistake leaves the earlier table whole.
  const fs::path scratch = table_path.string() + ".tmp";
  try {
    {
      // The inner block closes the table before the rename, since Windows doesn't normally rename
      // a file that is still open.
      dbf::Table table = dbf::Table::create(scratch, fields, {.codepage = kCodepage});
      std::vector<dbf::Field> handles;
      for (size_t i = 0; i < fields.size(); ++i) handles.push_back(table.field(i));
      // All rows are converted before the first is appended, so a bad value in the last row stops
      // the work before any record is stored.
      std::vector<dbf::RecordBuffer> records;
      for (const SourceRow& row : rows) {
        try {
          records.push_back(record_of(table, fields, handles, row));
        } catch (const std::invalid_argument& e) {
          // Only here are the value's complaint and its line number both known.
          throw SourceError(source_path, row.line, e.what());
        }
      }
      table.append_all(records);
      table.flush();
    }
    fs::rename(scratch, table_path);
  } catch (...) {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing and hiding the exception being
    // passed on.
    fs::remove(scratch, ignored);
    throw;
  }
}

}  // namespace vok::datagen
