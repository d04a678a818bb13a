/*
 * Reads single words of a template description as values: cells, blocks, columns, rows, numbers,
 * colours and the names of alignments, papers, borders and edges. Positions go through small
 * parsers that return nullopt for anything malformed, and the public readers turn that into a
 * std::invalid_argument that quotes the word and says what was expected. Names go through fixed
 * tables searched by named(). No reader changes any shared state, so they can be called in any
 * order.
 */
#include "tools/templates/template_words.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace vok::templates {
namespace {

using workbook::CellRange;

// One row of a name table. T is an enum or a number in most tables and a vector in that of
// read_edges, so named() returns a copy of the value.
template <class T>
struct Named {
  std::string_view name;
  T value;
};

// The value named `word` in `names`; the error lists them all.
template <class T, size_t N>
T named(std::string_view word, const Named<T> (&names)[N], std::string_view what) {
  for (const Named<T>& n : names)
    if (n.name == word) return n.value;
  // Built after the search has failed, so a word that is found costs no string work. `what`
  // completes the sentence "is no ...".
  std::string choices;
  for (const Named<T>& n : names) choices += fmt::format("{}{}", choices.empty() ? "" : ", ", n.name);
  throw std::invalid_argument(fmt::format("'{}' is no {}: {}", word, what, choices));
}

// Compared directly and not with the <cctype> functions, which depend on the locale and are
// undefined for negative char values such as the bytes of accented letters can be.
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Capital letters as a column number; nullopt for anything else or a column past the last.
std::optional<uint32_t> column_of(std::string_view letters) {
  // Three letters give at most 18278 (ZZZ), so the sum below can't overflow before it is compared
  // with the limit.
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  uint32_t column = 0;
  for (char c : letters) {
    if (!is_capital(c)) return std::nullopt;
    // Letters count from A = 1, with no zero digit: "P" is 16 and "AB" is 1 * 26 + 2 = 28.
    column = column * 26 + static_cast<uint32_t>(c - 'A' + 1);
  }
  if (column > workbook::kMaxColumns) return std::nullopt;
  return column;
}

// Digits without a leading zero as a row number; nullopt for anything else or a row past the last.
std::optional<uint32_t> row_of(std::string_view digits) {
  // Seven digits stay below ten million and fit easily in 32 bits. Refusing a leading zero also
  // refuses row 0, so rows start at 1.
  if (digits.empty() || digits.size() > 7 || digits.front() == '0') return std::nullopt;
  uint32_t row = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    row = row * 10 + static_cast<uint32_t>(c - '0');
  }
  if (row > workbook::kMaxRows) return std::nullopt;
  return row;
}

// Splits at the first character that is no capital: "B12" becomes "B" and "12", so column 2 and
// row 12. "B", "12" and "b12" all fail, because one of the two parts is empty or malformed.
std::optional<CellRange> cell_of(std::string_view word) {
  size_t letters = 0;
  while (letters < word.size() && is_capital(word[letters])) ++letters;
  const std::optional<uint32_t> column = column_of(word.substr(0, letters));
  const std::optional<uint32_t> row = row_of(word.substr(letters));
  if (!column || !row) return std::nullopt;
  return CellRange::cell(*row, *column);
}

// "X" or "X:Y", each part read by `part`; the second must not come before the first.
template <class Part>
std::pair<uint32_t, uint32_t> span(std::string_view word, Part&& part, std::string_view what) {
  const size_t colon = word.find(':');
  const std::optional<uint32_t> first = part(word.substr(0, colon));
  // Without a colon the one part serves as both ends, so "8" gives {8, 8}. "11:" fails on its
  // empty second part, and "1:2:3" fails because "2:3" is no row.
  const std::optional<uint32_t> last = colon == std::string_view::npos ? first : part(word.substr(colon + 1));
  if (!first || !last) throw std::invalid_argument(fmt::format("'{}' is no {}", word, what));
  if (*last < *first) throw std::invalid_argument(fmt::format("'{}' ends before it begins", word));
  return {*first, *last};
}

}  // namespace

CellRange read_cell(std::string_view word) {
  const std::optional<CellRange> cell = cell_of(word);
  if (!cell) throw std::invalid_argument(fmt::format("'{}' is no cell such as B12 (capital letters, then the row)", word));
  return *cell;
}

CellRange read_range(std::string_view word) {
  const size_t colon = word.find(':');
  // A word without a colon is one cell, whose first and last corners are the same; its error is
  // then the one for cells.
  if (colon == std::string_view::npos) return read_cell(word);
  const std::optional<CellRange> first = cell_of(word.substr(0, colon));
  const std::optional<CellRange> last = cell_of(word.substr(colon + 1));
  if (!first || !last) throw std::invalid_argument(fmt::format("'{}' is no cell or block such as A11:P12", word));
  // Both directions count: "B2:A5" is refused because its column goes back, though its rows go
  // down. The corners are not swapped, so callers can rely on first <= last.
  if (last->first_row < first->first_row || last->first_column < first->first_column)
    throw std::invalid_argument(fmt::format("'{}' ends before it begins", word));
  return {first->first_row, first->first_column, last->first_row, last->first_column};
}

// Column letters come back as numbers counted from 1: "E:P" gives {5, 16}.
std::pair<uint32_t, uint32_t> read_columns(std::string_view word) {
  return span(word, column_of, "column or columns such as E:P");
}

std::pair<uint32_t, uint32_t> read_rows(std::string_view word) {
  return span(word, row_of, "row or rows such as 11:12");
}

double read_number(std::string_view word) {
  double value = 0;
  const char* end = word.data() + word.size();
  // from_chars takes a point as the decimal sign whatever the locale, and skips no blanks.
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // The comparison with `end` refuses a number with something after it, such as "12pt". from_chars
  // also reads "inf" and "nan", which isfinite refuses, so callers need not test for them.
  if (word.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
    throw std::invalid_argument(fmt::format("'{}' is no number", word));
  return value;
}

workbook::Color read_color(std::string_view word) {
  const std::string_view wanted = "is no colour: a palette index from 1 to 56 or #RRGGBB";
  if (word.starts_with('#')) {
    uint32_t rgb = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data() + 1, end, rgb, 16);
    // Seven characters are the '#' and six digits, so the value fits in 24 bits; a shorter form
    // such as "#FFF" is refused. The end test catches a character that is no hexadecimal digit, as
    // in "#12345G".
    if (word.size() != 7 || ec != std::errc() || ptr != end) throw std::invalid_argument(fmt::format("'{}' {}", word, wanted));
    return workbook::Color::rgb(rgb);
  }
  // A palette index is written like a row number, digits without a leading zero, so row_of reads
  // it and already refuses "0" and "007". The size of the palette is then the upper bound.
  const std::optional<uint32_t> index = row_of(word);
  if (!index || *index > workbook::kDefaultPalette.size())
    throw std::invalid_argument(fmt::format("'{}' {}", word, wanted));
  return workbook::Color::palette(static_cast<int>(*index));
}

workbook::HorizontalAlign read_horizontal(std::string_view word) {
  using enum workbook::HorizontalAlign;
  static constexpr Named<workbook::HorizontalAlign> kNames[] = {
      {"general", general}, {"left", left},       {"center", center},          {"right", right},
      {"fill", fill},       {"justify", justify}, {"center-across", center_across}};
  return named(word, kNames, "horizontal alignment");
}

workbook::VerticalAlign read_vertical(std::string_view word) {
  using enum workbook::VerticalAlign;
  static constexpr Named<workbook::VerticalAlign> kNames[] = {
      {"bottom", bottom}, {"top", top}, {"center", center}, {"justify", justify}};
  return named(word, kNames, "vertical alignment");
}

workbook::PageOrientation read_orientation(std::string_view word) {
  using enum workbook::PageOrientation;
  // The words are matched exactly, so "Portrait" is refused; the same holds for the other name
  // tables.
  static constexpr Named<workbook::PageOrientation> kNames[] = {{"portrait", portrait}, {"landscape", landscape}};
  return named(word, kNames, "page orientation");
}

uint8_t read_paper(std::string_view word) {
  static constexpr Named<uint8_t> kNames[] = {
      {"a4", workbook::kPaperA4}, {"letter", workbook::kPaperLetter}, {"legal", workbook::kPaperLegal}, {"a3", workbook::kPaperA3}};
  return named(word, kNames, "paper");
}

workbook::BorderStyle read_border_style(std::string_view word) {
  using enum workbook::BorderStyle;
  // The word "double" stands for double_line, as `double` itself is a keyword of C++ and can't
  // name an enumerator.
  static constexpr Named<workbook::BorderStyle> kNames[] = {
      {"none", none},     {"thin", thin},     {"medium", medium},        {"thick", thick},
      {"dotted", dotted}, {"dashed", dashed}, {"double", double_line}, {"hair", hair}};
  return named(word, kNames, "border style");
}

std::vector<workbook::RangeEdge> read_edges(std::string_view word) {
  using enum workbook::RangeEdge;
  using Edges = std::vector<workbook::RangeEdge>;
  // Const and not constexpr like the other tables, because its vectors allocate memory. It is
  // built on the first call. A word may stand for several edges: "outline" gives the four outer
  // ones, "all" adds the two inside.
  static const Named<Edges> kNames[] = {
      {"left", {left}},
      {"top", {top}},
      {"bottom", {bottom}},
      {"right", {right}},
      {"inside-vertical", {inside_vertical}},
      {"inside-horizontal", {inside_horizontal}},
      {"outline", {left, top, bottom, right}},
      {"inside", {inside_vertical, inside_horizontal}},
      {"all", {left, top, bottom, right, inside_vertical, inside_horizontal}}};
  return named(word, kNames, "edge");
}

}  // namespace vok::templates
