/*
 * Rewrites a formula's relative references for another cell in one pass from left to right,
 * without parsing the grammar. The pass cuts the text into quoted runs, bracketed runs, runs of
 * name characters and single other characters; just the name runs are tried as references, and the
 * rest is copied as it stands. The copying helpers append to the output and return the index where
 * the pass goes on. A name run is read as a cell first and, beside a colon, as a whole column or
 * row.
 */
#include "platform/workbook/formula_shift.h"

#include <optional>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/sheet.h"

namespace vok::workbook {
namespace {

// Bytes from 0x80 up count so that a UTF-8 name stays in one piece: "AÑO1" cut at the Ñ would
// leave "O1", which reads as a cell.
bool name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '$' || c == '\\' || c == '?' || static_cast<unsigned char>(c) >= 0x80;
}

// Copies the quoted text that starts at `i` ("..." or '...', the quote doubled inside).
size_t copy_quoted(std::string_view f, size_t i, std::string& out) {
  const char quote = f[i];
  size_t j = i + 1;
  for (; j < f.size(); ++j) {
    if (f[j] != quote) continue;
    if (j + 1 < f.size() && f[j + 1] == quote) {
      ++j;
      continue;
    }
    break;
  }
  // A quote that is not closed takes the rest of the formula.
  const size_t end = j < f.size() ? j + 1 : f.size();
  out.append(f.substr(i, end - i));
  return end;
}

// Copies the [...] section at `i` (a table column or an external book), nested ones with it.
size_t copy_bracketed(std::string_view f, size_t i, std::string& out) {
  size_t j = i, depth = 0;
  for (; j < f.size(); ++j) {
    if (f[j] == '[') ++depth;
    if (f[j] == ']' && --depth == 0) break;
  }
  const size_t end = j < f.size() ? j + 1 : f.size();
  out.append(f.substr(i, end - i));
  return end;
}

std::optional<int64_t> moved(int64_t value, int64_t by, int64_t limit) {
  const int64_t to = value + by;
  if (to < 1 || to > limit) return std::nullopt;
  return to;
}

// A column alone ("$C" of "$C:D"), or nullopt when `token` is none.
std::optional<uint32_t> column_alone(std::string_view token) {
  if (token.starts_with('$')) token.remove_prefix(1);
  const std::optional<CellReference> ref = parse_cell_reference(std::string(token) + "1");
  // One leading "$" is gone by now; another, as in "$C$", would make "C$1", a valid cell, so it is
  // refused.
  if (!ref || token.find('$') != std::string_view::npos) return std::nullopt;
  return ref->column;
}

// A row alone ("$3" of "$3:5"), or nullopt when `token` is none.
std::optional<uint32_t> row_alone(std::string_view token) {
  if (token.starts_with('$')) token.remove_prefix(1);
  // "B3" would pass here as "AB3", row 3, so the caller must try a whole cell first.
  const std::optional<CellReference> ref = parse_cell_reference("A" + std::string(token));
  if (!ref || token.find('$') != std::string_view::npos) return std::nullopt;
  return ref->row;
}

// The token moved, or nullopt when it is no reference.
std::optional<std::string> moved_token(std::string_view token, bool in_range, int64_t rows, int64_t columns) {
  if (const std::optional<CellReference> ref = parse_cell_reference(token)) {
    const auto column = ref->absolute_column ? ref->column : moved(ref->column, columns, kMaxColumns);
    const auto row = ref->absolute_row ? ref->row : moved(ref->row, rows, kMaxRows);
    // One part off the sheet spoils the whole reference: "$B5" moved 5 rows up reaches row 0.
    if (!column || !row) return "#REF!";
    return (ref->absolute_column ? "$" : "") + column_letters(static_cast<uint32_t>(*column)) +
           (ref->absolute_row ? "$" : "") + std::to_string(*row);
  }
  // Away from a colon, "C" is a name and "3" a number.
  if (!in_range) return std::nullopt;
  const bool absolute = token.starts_with('$');
  if (const std::optional<uint32_t> column = column_alone(token)) {
    const auto to = absolute ? *column : moved(*column, columns, kMaxColumns);
    if (!to) return "#REF!";
    return (absolute ? "$" : "") + column_letters(static_cast<uint32_t>(*to));
  }
  if (const std::optional<uint32_t> row = row_alone(token)) {
    const auto to = absolute ? *row : moved(*row, rows, kMaxRows);
    if (!to) return "#REF!";
    return (absolute ? "$" : "") + std::to_string(*to);
  }
  return std::nullopt;
}

}  // namespace

// For example, "A1+$B2" moved 1 row and 2 columns gives "C2+$B3".
std::string shifted_formula(std::string_view f, int64_t rows, int64_t columns) {
  std::string out;
  out.reserve(f.size() + 8);
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == '"' || c == '\'') {
      i = copy_quoted(f, i, out);
    } else if (c == '[') {
      i = copy_bracketed(f, i, out);
    } else if (name_character(c)) {
      size_t end = i;
      while (end < f.size() && name_character(f[end])) ++end;
      const std::string_view token = f.substr(i, end - i);
      const char next = end < f.size() ? f[end] : '\0';
      const bool in_range = next == ':' || (i > 0 && f[i - 1] == ':');
      std::optional<std::string> to;
      // "LOG10(" would read as column LOG, row 10, and a sheet or table can be named like a cell,
      // so the character after the token decides.
      if (next != '(' && next != '!' && next != '[') to = moved_token(token, in_range, rows, columns);
      out.append(to ? *to : std::string(token));
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace vok::workbook
