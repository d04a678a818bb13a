#pragma once
// The text sources of the shipped tables: one UTF-8 file per table, one row per line.
//
//   # a comment line (the first non-blank character is '#'); blank lines are skipped
//   codigo | repo_cod | repo_row | ...      the header: every field of the table once, any order
//   T560   | 21201    | 2        | ...      a row: one value per header name, same order
//
// Values are separated by '|' and trimmed of blanks and tabs; nothing is quoted, so a value
// holds any character but '|'. Text is stored in the table's code page (CP1252) and must fit
// its field; numbers are read in decimal; an empty value leaves the field blank.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/field.h"

namespace vok::datagen {

// A mistake in a text source: names the file and, when it is about one line, that line.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::filesystem::path& path, int line, const std::string& what);
  const std::filesystem::path& path() const { return path_; }
  int line() const { return line_; }  // 0 when the error is about the whole file

 private:
  std::filesystem::path path_;
  int line_;
};

// One row of a source: its values in the order of the table's fields.
struct SourceRow {
  int line = 0;
  std::vector<std::string> values;
};

// Reads the source at `path` for a table with `fields`. Throws SourceError for a missing or
// unreadable file, a missing or wrong header, and a row with another number of values.
std::vector<SourceRow> read_source(const std::filesystem::path& path, const std::vector<dbf::FieldDef>& fields);

// Creates the table at `table_path` (replacing it) with `fields` and the rows of the source
// at `source_path`, plain dBASE III in CP1252, written beside and renamed over the earlier file.
// REQUIRES: fields of types C and N only. Throws SourceError for a source mistake and for a
// value that the field can't hold (too long, not in CP1252, not a number, too wide).
void write_table_from_source(const std::filesystem::path& source_path, const std::filesystem::path& table_path,
                             const std::vector<dbf::FieldDef>& fields);

}  // namespace vok::datagen
