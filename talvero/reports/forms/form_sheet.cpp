/*
 * Lays out a counted form on one worksheet. SendExcel() writes the heading and calls
 * write_subform() for each sub-form, which places everything relative to one base row. Captions
 * and counters go in first, then the two total functions, which look up a flag in a fixed table
 * and sum cells already on the sheet, and last EnMarcar(), which only sets borders and styles. The
 * form is read and not changed; the sheet alone carries state from step to step.
 */
#include "talvero/reports/forms/form_sheet.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "talvero/framework/cells.h"
#include "talvero/framework/record_filter.h"

namespace vok::talvero::forms {
namespace {

using workbook::CellRange;
using workbook::Sheet;
using workbook::Style;

constexpr std::string_view kNumberFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * \"-\"??_ ;_ @_ ";
// Sub-form k stands at base row g + 7·k: room for its title, captions and frame.
constexpr int kRowsPerSubForm = 7;

// A totals flag: the position of its total and the first and last position it sums, in
// item rows (from 1) or grid columns; a position p <= 0 counts from the end (n + p).
struct TotalFlag {
  // Searched for with its comma, so "R1," is not found in "R1T-1,", nor "CN," in "CN-1,".
  std::string_view flag;
  int total, first, last;
};

// The order is the priority. With 5 items, "R1T-1," puts the sum of items 2 to 4 into item 1, and
// "RN," that of items 1 to 4 into item 5.
constexpr TotalFlag kRowFlags[] = {
    {"R1,", 1, 2, 0},
    {"R1T-1,", 1, 2, -1},
    {"RN,", 0, 1, -1},
};
// With 6 grid columns, "CN-1," sums columns 2 to 4 into column 5; column 6 stays a plain counter.
constexpr TotalFlag kColumnFlags[] = {
    {"C1,", 2, 3, 0},
    {"CN,", 0, 2, -1},
    {"CN-1,", -1, 2, -2},
    {"C1T-1,", 2, 3, -1},
    {"C1T-2,", 2, 3, -2},
};

// A totals flag's positions for a sub-form of n rows or columns.
struct ResolvedTotal {
  int total, first, last;
};

// The first flag of `flags` that `text` holds, resolved for positions `lowest` to n (the
// counters); nullopt when none is held, or the one held does not fit them.
std::optional<ResolvedTotal> first_flag(std::span<const TotalFlag> flags, std::string_view text, int lowest, int n) {
  // Table order decides, not the order in the text: "RN,R1," yields R1.
  for (const TotalFlag& f : flags) {
    if (text.find(f.flag) == std::string_view::npos) continue;
    const auto at = [n](int p) { return p > 0 ? p : n + p; };
    const ResolvedTotal t{at(f.total), at(f.first), at(f.last)};
    // A flag that does not fit ends the search; later flags are not tried. With n = 1, "R1," would
    // sum from 2 to 1, so no total is written.
    if (t.total < lowest || t.total > n || t.first < lowest || t.last > n || t.first > t.last) return std::nullopt;
    return t;
  }
  return std::nullopt;
}

// "=SUM(<range>)" over `range` into (row, column), with the sum of the range's values.
void write_sum(Sheet& sheet, uint32_t row, uint32_t column, const CellRange& range) {
  double sum = 0;
  // Values are read back from the sheet, so the counters must already be there, and a column total
  // reads what the row totals left in its row.
  for (uint32_t r = range.first_row; r <= range.last_row; ++r)
    for (uint32_t c = range.first_column; c <= range.last_column; ++c) sum += sheet.cell(r, c).number;
  const std::string address = xlsRange(static_cast<int>(range.first_row), static_cast<int>(range.first_column),
                                        static_cast<int>(range.last_row), static_cast<int>(range.last_column));
  sheet.set_formula(row, column, "=SUM(" + address + ")", sum);
}

// An empty text leaves the cell empty.
void write_text(Sheet& sheet, uint32_t row, uint32_t column, std::string_view utf8) {
  if (!utf8.empty()) sheet.set_text(row, column, utf8);
}

void make_bold(Sheet& sheet, const CellRange& range) {
  sheet.edit_style(range, [](Style& s) { s.bold = true; });
}

void write_header(const Session& session, const FormDefinition& form, Sheet& sheet) {
  write_text(sheet, 1, 2, "Entidad:");
  write_text(sheet, 2, 2, "Periodo:");
  write_text(sheet, 3, 2, "Reportes:");
  write_text(sheet, 1, 3, session.state._centinombre);
  write_text(sheet, 2, 3, session.state._cperiodo);
  write_text(sheet, 3, 3, form.report_line);
  write_text(sheet, 4, 3, f_DescCriterio(session));
  make_bold(sheet, {1, 3, 3, 3});
}

// The columns whose captions are written: up to the first without a first line.
int captioned_columns(const SubForm& subform) {
  // A caption after the first gap is dropped even if it has text. Entry 0 belongs to grid column
  // 1, the label column.
  const auto empty =
      std::find_if(subform.line1.begin(), subform.line1.end(), [](const std::string& t) { return t.empty(); });
  return static_cast<int>(empty - subform.line1.begin());
}

// Writes the two caption lines into rows b − 2 and b − 1 and merges each caption group.
void write_two_caption_lines(Sheet& sheet, const SubForm& subform, int captioned, uint32_t b) {
  int group_first = 0;  // the group's first grid column; 0 before the first group
  const auto close_group = [&](int last) {
    if (group_first == 0) return;
    const auto first_column = static_cast<uint32_t>(group_first + 1);
    const auto last_column = static_cast<uint32_t>(last + 1);
    // A group over grid columns 2 and 3 merges C to D in the upper row; a lone column merges
    // downwards, but only when it has no second line to cover.
    if (last > group_first) {
      sheet.merge({b - 2, first_column, b - 2, last_column});
    } else if (subform.line2[static_cast<size_t>(last - 1)].empty()) {
      sheet.merge({b - 2, first_column, b - 1, first_column});
    }
  };
  for (int j = 1; j <= captioned; ++j) {
    const std::string& first_line = subform.line1[static_cast<size_t>(j - 1)];
    const auto column = static_cast<uint32_t>(j + 1);
    // Done before the continuation test, since a continuation column can have a second line of its
    // own.
    write_text(sheet, b - 1, column, subform.line2[static_cast<size_t>(j - 1)]);
    if (first_line == kContinuation) continue;
    close_group(j - 1);
    write_text(sheet, b - 2, column, first_line);
    group_first = j;
  }
  // The last group has no following caption to close it.
  close_group(captioned);
}

void write_items(Sheet& sheet, const FormGrid& grid, const SubForm& subform, uint32_t b) {
  for (int i = 1; i <= subform.items; ++i) {
    // The grid is shared by the sub-forms, so item 1 is found at first_row, not at row 1.
    const int grid_row = subform.first_row + i - 1;
    const uint32_t row = b + static_cast<uint32_t>(i);
    write_text(sheet, row, 2, grid.label(grid_row));
    for (int j = 2; j <= subform.columns; ++j)
      sheet.set_number(row, static_cast<uint32_t>(j + 1), grid.cell(grid_row, j));
  }
}

// Sub-form `k` (from 1) with its captions, items, totals and frame.
void write_subform(Sheet& sheet, const FormGrid& grid, const SubForm& subform, int k) {
  // With first_row 1 and k = 1, b is 8: two caption lines take rows 6 and 7 under the name in row
  // 5, row 8 stays empty and the items start in row 9.
  const auto b = static_cast<uint32_t>(subform.first_row + kRowsPerSubForm * k);
  const auto m = static_cast<uint32_t>(subform.items);
  const auto last_column = static_cast<uint32_t>(subform.columns + 1);
  const int captioned = captioned_columns(subform);
  // Only captioned columns are looked at; line2 needs at least that many entries.
  const bool two_lines = std::any_of(subform.line2.begin(), subform.line2.begin() + captioned,
                                     [](const std::string& t) { return !t.empty(); });
  const uint32_t first_caption_row = two_lines ? b - 2 : b - 1;

  write_text(sheet, first_caption_row - 1, 1, subform.name);
  make_bold(sheet, CellRange::cell(first_caption_row - 1, 1));
  if (two_lines) {
    write_two_caption_lines(sheet, subform, captioned, b);
  } else {
    for (int j = 1; j <= captioned; ++j)
      write_text(sheet, b - 1, static_cast<uint32_t>(j + 1), subform.line1[static_cast<size_t>(j - 1)]);
  }
  sheet.edit_style({first_caption_row, 2, b - 1, last_column},
                   [](Style& s) { s.horizontal = workbook::HorizontalAlign::center; });
  write_items(sheet, grid, subform, b);
  // A total replaces the counter in its cell, so totals must follow write_items().
  TotalesDeFila(sheet, b, subform.items, subform.columns, subform.flags);
  TotalesDeColumna(sheet, b, subform.items, subform.columns, subform.flags);
  EnMarcar(sheet, first_caption_row, b + m + 1, 2, last_column, !two_lines);
}

}  // namespace

void SendExcel(const Session& session, const FormDefinition& form, workbook::Workbook& book) {
  Sheet& sheet = book.add_sheet("Hoja1");
  sheet.edit_sheet([](Style& s) {
    s.font_name = "Ariel";
    s.font_size = 9;
  });
  write_header(session, form, sheet);
  int k = 0;
  for (const SubForm& subform : form.subforms) write_subform(sheet, form.grid, subform, ++k);
  sheet.set_column_width(1, 1, 1);
  sheet.set_column_width(2, 2, 40);
  // Grid column w is sheet column w + 1, as column A is kept for the sub-form names.
  sheet.set_column_width(3, static_cast<uint32_t>(form.grid.width() + 1), 9);
}

void TotalesDeFila(Sheet& sheet, uint32_t base_row, int items, int columns, std::string_view flags) {
  const std::optional<ResolvedTotal> t = first_flag(kRowFlags, flags, 1, items);
  if (!t) return;
  const auto row = [base_row](int item) { return base_row + static_cast<uint32_t>(item); };
  for (int j = 2; j <= columns; ++j) {
    const auto column = static_cast<uint32_t>(j + 1);
    // With base_row 8, 3 items and "RN,", C9 and C10 are summed into C11.
    write_sum(sheet, row(t->total), column, {row(t->first), column, row(t->last), column});
  }
}

void TotalesDeColumna(Sheet& sheet, uint32_t base_row, int items, int columns, std::string_view flags) {
  // The lowest position is 2, which keeps the label column out of both total and range.
  const std::optional<ResolvedTotal> t = first_flag(kColumnFlags, flags, 2, columns);
  if (!t) return;
  const auto column = [](int grid_column) { return static_cast<uint32_t>(grid_column + 1); };
  for (int i = 1; i <= items; ++i) {
    const uint32_t row = base_row + static_cast<uint32_t>(i);
    // With 5 grid columns and "C1T-1,", D and E are summed into C; F is left out.
    write_sum(sheet, row, column(t->total), {row, column(t->first), row, column(t->last)});
  }
}

void EnMarcar(Sheet& sheet, uint32_t first_row, uint32_t last_row, uint32_t first_column, uint32_t last_column,
              bool single_caption_line) {
  using workbook::Border;
  using workbook::BorderStyle;
  using workbook::RangeEdge;
  const CellRange block{first_row, first_column, last_row, last_column};
  for (const RangeEdge edge : {RangeEdge::left, RangeEdge::top, RangeEdge::bottom, RangeEdge::right})
    sheet.set_border(block, edge, Border{BorderStyle::medium, {}});
  sheet.set_border(block, RangeEdge::inside_vertical, Border{BorderStyle::dotted, {}});

  const uint32_t band_last = single_caption_line ? first_row : first_row + 1;
  const CellRange band{first_row, first_column, band_last, last_column};
  sheet.set_border(band, RangeEdge::bottom, Border{BorderStyle::thin, {}});
  sheet.set_border(band, RangeEdge::inside_horizontal, Border{BorderStyle::dotted, {}});
  sheet.edit_style(band, [](Style& s) {
    s.fill = workbook::Color::palette(41);
    s.font_color = workbook::Color::palette(2);
    s.horizontal = workbook::HorizontalAlign::center;
    s.vertical = workbook::VerticalAlign::center;
    s.wrap = false;
    s.indent = 0;
  });

  // Without items under a single caption line, first_row + 2 is b + 1 and last_row − 1 is b, so
  // there is nothing to style.
  if (first_row + 2 > last_row - 1) return;
  // With two caption lines this starts at the empty row b, with one at the first item row.
  sheet.edit_style({first_row + 2, first_column, last_row - 1, first_column}, [](Style& s) { s.indent = 1; });
  if (last_column > first_column)
    sheet.edit_style({first_row + 2, first_column + 1, last_row - 1, last_column},
                     [](Style& s) { s.number_format = kNumberFormat; });
}

}  // namespace vok::talvero::forms
