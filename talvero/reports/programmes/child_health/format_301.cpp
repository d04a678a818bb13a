/*
 * Turns a text table into the list of sheet cells that show the format's sums, and adds up the
 * rows of ladata under the same keys. build_cells() expands each table line into one cell per pair
 * of key row and key column, and throws on bad syntax, a cell taken twice or a wrong count of
 * keys. format_301_cells() keeps that list after the first call. format_301_tally() works from
 * ladata alone and never consults the list; the two sides meet through format_301_key(), so a
 * change to the key's layout reaches both.
 */
#include "talvero/reports/programmes/child_health/format_301.h"

#include <fmt/format.h>

#include <charconv>
#include <set>
#include <stdexcept>

#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

// The cell map, one line per run of keys: sub-form | key rows | key columns | sheet row |
// sheet column. Rows and columns are numbers, ranges A-B and lists joined by ","; the sheet
// row and column are a number or a sum of r (the key row) and c (the key column) times a
// number, and a number: "r+11", "2c+3", "c+86", "49".
constexpr std::string_view kCellMap = R"(
30101 | 1     | 2-3              | r+11  | c+4
30101 | 2     | 2-12             | r+11  | c+4
30101 | 3     | 2-7              | r+11  | c+4
30101 | 4-6   | 2-5              | r+11  | c+4
30101 | 7     | 2                | r+11  | c+4
30102 | 2     | 2                | 22    | c+8
30102 | 3     | 2                | 23    | c+8
30102 | 5     | 3-8              | 24    | c+8
30102 | 6     | 3-8              | 25    | c+8
30102 | 8     | 4-8              | 26    | c+8
30102 | 9     | 4-8              | 27    | c+8
30103 | 1-4   | 2-6              | r+34  | c+1
30104 | 1     | 2                | r+32  | c+9
30104 | 2-5   | 2-3              | r+32  | c+9
30105 | 1-4   | 2                | r+32  | 16
30106 | 1     | 2,4,6,8,10,12    | r+43  | c+3
30106 | 2-3   | 2-13             | r+43  | c+3
30107 | 1     | 2                | 49    | 9
30107 | 2     | 2                | 49    | 15
30108 | 1-5   | 2-12,14,16       | r+56  | c+3
30108 | 6     | 13,15,16         | r+56  | c+3
30109 | 1-3   | 2-13             | r+68  | c+1
30109 | 4-5   | 2-13             | r+68  | c+13
30110 | 1-12  | 2-3              | r+77  | 2c
30111 | 1-12  | 2                | r+77  | 11
30112 | 1     | 2                | r+77  | c+15
30112 | 2     | 2-7              | r+77  | c+15
30112 | 3     | 2-5              | r+77  | c+15
30112 | 4     | 2-3              | r+77  | c+15
30112 | 5     | 2                | r+77  | c+15
30113 | 2     | 2                | c+86  | 16
30113 | 3     | 2-3              | c+86  | 18
30113 | 4     | 2-3              | c+86  | 20
30113 | 6     | 2-3              | c+86  | 22
30113 | 7     | 2-3              | c+86  | 23
30113 | 8     | 2-3              | c+86  | 24
30113 | 9     | 2-3              | c+86  | 25
30113 | 10    | 2-3              | c+86  | 26
30114 | 2-10  | 2                | r+91  | 12
30114 | 12    | 2                | 102   | 19
30115 | 3-5   | 2-6              | r+106 | 2c+3
30115 | 7     | 5-6              | r+106 | 2c+3
30115 | 8-9   | 2-6              | r+106 | 2c+3
30115 | 12    | 2-6              | r+106 | 2c+3
30116 | 2-5   | 2-4              | r+121 | 2c+3
30116 | 7-12  | 2-4              | r+121 | 2c+3
30117 | 1     | 2-7,9-14         | r+138 | c+4
30117 | 2     | 2-7              | r+138 | c+4
30118 | 1-3   | 3-4              | r+144 | 2c
30118 | 5-6   | 3-4              | r+144 | 2c
30119 | 1     | 2-4              | 169   | 2c+2
30120 | 1     | 2                | r+176 | 2c+2
30120 | 2     | 3                | r+176 | 2c+2
)";

// The keys each sub-form has, "30101" to "30120" in order: 419 in all.
constexpr int kKeysPerSubForm[] = {32, 24, 20, 9, 4, 30, 2, 68, 60, 24, 12, 14, 15, 10, 32, 30, 18, 10, 3, 2};

// Cells of the sheet that no key may take: the header and the attended and attentions cells.
constexpr std::pair<uint32_t, uint32_t> kOtherCells[] = {{5, 4},   {6, 4},   {7, 4},   {145, 4}, {146, 4}, {147, 4},
                                                         {149, 4}, {150, 4}, {145, 10}, {146, 10}, {147, 10},
                                                         {149, 10}, {150, 10}};

// Takes off spaces but no tabs; the result is a view into the caller's text, and a field of spaces
// alone comes out empty.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Being noreturn, it lets the parsers below call it in mid-function without a value to return
// afterwards.
[[noreturn]] void bad(std::string_view line, std::string_view what) {
  throw std::logic_error(fmt::format("the format-301 cell map: {} in \"{}\"", what, line));
}

int number(std::string_view text, std::string_view line) {
  int n = 0;
  // from_chars skips no blanks and takes no leading "+", so the text must be digits (a minus sign
  // would pass) from end to end; empty text fails too.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || ptr != text.data() + text.size()) bad(line, fmt::format("\"{}\" is no number", text));
  return n;
}

// "2-12,14,16" as its numbers.
std::vector<int> numbers(std::string_view text, std::string_view line) {
  std::vector<int> out;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    // Without a comma the count is npos, which substr cuts to the rest of the text; the same holds
    // for the dash below.
    const std::string_view part = text.substr(0, comma);
    const size_t dash = part.find('-');
    const int from = number(part.substr(0, dash), line);
    const int to = dash == std::string_view::npos ? from : number(part.substr(dash + 1), line);
    // Both ends count, so "2-12,14,16" gives 11 + 2 = 13 numbers. A range written backwards gives
    // none, which shows up later as a wrong count of keys.
    for (int n = from; n <= to; ++n) out.push_back(n);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return out;
}

// "r+11", "2c+3", "c+86", "49" at key row r and column c.
uint32_t place(std::string_view text, int r, int c, std::string_view line) {
  const size_t var = text.find_first_of("rc");
  // A place without r or c is a fixed row or column, the same for every key of the line.
  if (var == std::string_view::npos) return static_cast<uint32_t>(number(text, line));
  const int times = var == 0 ? 1 : number(text.substr(0, var), line);
  // Skips the letter and the sign after it: "2c+3" at column 4 gives 2 * 4 + 3 = 11, while "2c"
  // ends at the letter and adds 0. The sign itself is checked on the next line.
  const int plus = var + 1 == text.size() ? 0 : number(text.substr(var + 2), line);
  if (var + 1 < text.size() && text[var + 1] != '+') bad(line, "a sheet place is [N]r+N or [N]c+N");
  return static_cast<uint32_t>(times * (text[var] == 'r' ? r : c) + plus);
}

std::vector<Format301Cell> build_cells() {
  std::vector<Format301Cell> cells;
  std::map<std::string, int> per_subform;
  // Starting from the reserved cells lets the one insert below catch both a clash with them and a
  // clash between two keys.
  std::set<std::pair<uint32_t, uint32_t>> used(std::begin(kOtherCells), std::end(kOtherCells));
  for (size_t start = 0; start < kCellMap.size();) {
    size_t end = kCellMap.find('\n', start);
    if (end == std::string_view::npos) end = kCellMap.size();
    const std::string_view line = kCellMap.substr(start, end - start);
    start = end + 1;
    // The raw string opens with a line break, so its first line is always empty.
    if (trimmed(line).empty()) continue;
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
      const size_t bar = line.find('|', at);
      parts.push_back(trimmed(line.substr(at, bar - at)));
      if (bar == std::string_view::npos) break;
      at = bar + 1;
    }
    if (parts.size() != 5 || parts[0].size() != 5) bad(line, "five fields expected");
    for (const int r : numbers(parts[1], line)) {
      for (const int c : numbers(parts[2], line)) {
        // For the line of 30110, key row 1 and column 2 land at sheet row 1 + 77 = 78 and column 2
        // * 2 = 4; its 12 rows by 2 columns make 24 keys.
        Format301Cell cell{format_301_key(parts[0], r, c), place(parts[3], r, c, line), place(parts[4], r, c, line)};
        if (!used.insert({cell.sheet_row, cell.sheet_col}).second) bad(line, cell.key + " takes a cell already taken");
        ++per_subform[std::string(parts[0])];
        cells.push_back(std::move(cell));
      }
    }
  }
  int subform = 1;
  for (const int keys : kKeysPerSubForm) {
    const std::string code = fmt::format("301{:02}", subform++);
    // A sub-form absent from the table is added here with a count of 0, and so fails the
    // comparison.
    if (per_subform[code] != keys)
      throw std::logic_error(fmt::format("the format-301 cell map gives {} {} keys, not {}", code, per_subform[code], keys));
  }
  // By now all the expected codes are in the map, so a different size can only mean an extra one.
  if (per_subform.size() != std::size(kKeysPerSubForm))
    throw std::logic_error("the format-301 cell map names a sub-form beyond 30101 to 30120");
  return cells;
}

}  // namespace

std::string format_301_key(std::string_view repo_cod, int64_t row, int64_t col) {
  // The code is cut or padded to five characters, but the numbers are only padded: one of four
  // digits would make the key longer.
  return fmt::format("{:<5.5}{:>3}{:>3}", repo_cod, row, col);
}

const std::vector<Format301Cell>& format_301_cells() {
  // Built once, on the first call; if the checks throw, nothing is kept and the next call builds
  // again. The reference handed out stays good until the program ends.
  static const std::vector<Format301Cell> cells = build_cells();
  return cells;
}

std::map<std::string, double> format_301_tally(Session& session) {
  // ladata must already be open, with the report's filter set, before this is called.
  xbase::WorkArea& ladata = session.areas.area(kLadataArea);
  const dbf::Table& table = ladata.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field repo_row = table.field("repo_row");
  const dbf::Field repo_col = table.field("repo_col");
  const dbf::Field repo_valor = table.field("repo_valor");
  std::map<std::string, double> tally;
  ladata.for_each([&](const dbf::Row& row) {
    const std::string_view code = row.raw(repo_cod);
    // Leaves this row only; the scan goes on with the next.
    if (!code.starts_with("301")) return;
    // A new key starts from 0, and a key no row has is absent from the map, so a reader must take
    // a missing key as no sum. Keys without a sheet cell are summed as well.
    tally[format_301_key(code, row.integer(repo_row), row.integer(repo_col))] += row.number(repo_valor);
  });
  return tally;
}

}  // namespace vok::talvero
