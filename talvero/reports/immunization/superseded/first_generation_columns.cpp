/*
 * Lays out the first-generation sheets and runs the forms that use them.
 * run_first_generation_form() opens the data, lets the caller's count read it, closes ladata and
 * only then lets the caller's fill write the new sheet, so whatever fill needs from the records
 * must have been collected by count. write_first_generation_frame() draws the heading and borders
 * around the body rows. The caption tables hold the positions of the layout without newborn
 * columns; with them, write_heading() works out the shifted positions as it writes.
 */
#include "talvero/reports/immunization/superseded/first_generation_columns.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/readable_print.h"
#include "rule_tables/first_generation.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {

// A text without a colon is one cell, so "AD6" gives the same corner twice, while "E7:F8" gives
// rows 7 to 8 and columns 5 to 6. Either corner failing to parse throws.
workbook::CellRange heading_range(std::string_view range) {
  const size_t colon = range.find(':');
  const auto first = workbook::parse_cell_reference(range.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : workbook::parse_cell_reference(range.substr(colon + 1));
  if (!first || !last) throw std::invalid_argument(fmt::format("no range: {}", range));
  return {first->row, first->column, last->row, last->column};
}

namespace {

using workbook::HorizontalAlign;
using workbook::Style;
using workbook::VerticalAlign;

// The revision's newborn columns: caption, and its block of rows 7 to 9.
constexpr HeadingCaption kNewbornCaptions[] = {
    {"E7:E8", "BCG 1er día"}, {"F7:F8", "BCG 2 a 28 días"}, {"G7:G8", "BCG 1° (29 días a 1 año)"},
    {"H7:H8", "HvB 1er día"}, {"I7:I8", "HvB 1° (2° día)"},  {"J7:L8", "Antipolio"},
    {"J9", "1°"},             {"K9", "2°"},                  {"L9", "3°"},
};
// Eight newborn columns take the place of six, so the counters after them move two to the right.
constexpr uint32_t kFirstCounterColumn = 5, kNewbornShift = 2;
constexpr int kRefusalSeconds = 10;

void caption(workbook::Sheet& sheet, workbook::CellRange r, std::string_view text) {
  sheet.set_text(r.first_row, r.first_column, text);
  if (r.first_row != r.last_row || r.first_column != r.last_column) sheet.merge(r);
}

// The captions of rows 6 to 9. With the newborn columns, the captions of col01 to col06 give
// way to theirs, the group over E widens by two and the other counter captions move right.
void write_heading(workbook::Sheet& sheet, const FirstGenerationSheet& texts) {
  const uint32_t replaced_to = 10;  // J: the last column of col01 to col06
  for (const HeadingCaption& c : kFirstGenerationCaptions) {
    workbook::CellRange r = heading_range(c.range);
    const std::string_view text = r.first_column == 1   ? texts.code_caption
                                  : r.first_column == 2 ? texts.name_caption
                                                        : c.text;
    if (texts.newborn_columns && r.first_column >= kFirstCounterColumn) {
      // The row test keeps the age group "E6:X6", which still starts at E and only widens, to Z.
      // "H7:J8" ends by J and is dropped; "K7:M8" lies beyond and moves as a whole to M7:O8.
      if (r.first_row >= 7 && r.last_column <= replaced_to) continue;
      if (r.first_column > kFirstCounterColumn) r.first_column += kNewbornShift;
      r.last_column += kNewbornShift;
    }
    caption(sheet, r, text);
  }
  for (const FirstGenerationColumn& c : kFirstGenerationColumns) {
    uint32_t column = heading_range(fmt::format("{}9", c.column)).first_column;
    if (texts.newborn_columns) {
      // The dose captions follow the same shift: E to J are left to the newborn captions, and the
      // dose of col07 goes from K9 to M9.
      if (column <= replaced_to) continue;
      column += kNewbornShift;
    }
    sheet.set_text(9, column, c.dose);
  }
  if (texts.newborn_columns)
    for (const HeadingCaption& c : kNewbornCaptions) caption(sheet, heading_range(c.range), c.text);
}

}  // namespace

// Counts from the column before E: 4 + 64 = 68 is BP, and 2 more make 70, BR.
uint32_t first_generation_last_column(bool newborn_columns) {
  return static_cast<uint32_t>(kFirstCounterColumn - 1 + kFirstGenerationColumns.size()) +
         (newborn_columns ? kNewbornShift : 0);
}

void set_first_generation_font(workbook::Sheet& sheet) {
  sheet.edit_sheet([](Style& s) {
    s.font_name = "Ariel";
    s.font_size = 9;
  });
}

void write_first_generation_frame(workbook::Sheet& sheet, const FirstGenerationSheet& texts) {
  const uint32_t last = first_generation_last_column(texts.newborn_columns);
  // The body frame takes in one row above the data and one below: three data rows fill 11 to 13,
  // and the frame runs from 10 to 14.
  LineasYBordes(sheet, 1, static_cast<int>(last), 6, 9, 10, static_cast<int>(11 + texts.body_rows));
  sheet.set_text(1, 1, texts.entity);
  sheet.set_text(2, 1, texts.scope);
  // The sizes 8 here and 10 for the title replace the sheet-wide 9, which would overwrite them if
  // it were set afterwards.
  sheet.edit_style({1, 1, 2, last}, [](Style& s) {
    s.horizontal = HorizontalAlign::left;
    s.font_size = 8;
  });
  sheet.set_text(3, 1, texts.title);
  sheet.merge({3, 1, 3, last});
  sheet.set_text(4, 1, texts.period);
  sheet.merge({4, 1, 4, last});
  sheet.edit_style({3, 1, 5, last}, [](Style& s) { s.horizontal = HorizontalAlign::center; });
  sheet.edit_style({3, 1, 3, last}, [](Style& s) {
    s.bold = true;
    s.font_size = 10;
  });
  write_heading(sheet, texts);
  sheet.edit_style({6, 1, 9, last}, [](Style& s) {
    s.horizontal = HorizontalAlign::center;
    s.vertical = VerticalAlign::center;
  });
  sheet.edit_style({9, 1, 9, last}, [](Style& s) { s.bold = true; });
  sheet.set_page_setup({.paper = workbook::kPaperA4,
                        .orientation = workbook::PageOrientation::landscape,
                        .fit_width = 1,
                        .fit_height = 0,
                        .title_first_row = 1,
                        .title_last_row = 9});
}

void run_first_generation_form(Session& session, const std::function<void()>& count,
                               const std::function<void(workbook::Sheet&)>& fill) {
  ui::UserInterface& ui = session.ui;
  const Settings& s = session.state.settings;
  if (s._vmfechaini.year() != s._vmfechafin.year()) {
    ui.status_wait("El periodo de fechas debe corresponder al mismo Año", kRefusalSeconds);
    session.ended_early = true;
    return;
  }
  const AllTablesClosed closed(session);
  ui.status("Procesando ...");
  if (!AbrirBD(session, "vok")) return;
  count();
  session.areas.close(kLadataArea);
  ui.status("Abriendo aplicación Excel.");
  ui.clear_status();
  ui.status("Preparando la tabla del reporte");
  workbook::Workbook book;
  workbook::Sheet& sheet = book.add_sheet("Hoja1");
  fill(sheet);
  // The widths are the fill's, so how wide the sheet prints is known only now.
  sheet.set_page_setup(workbook::readable_across(sheet, sheet.last_column(), kFirstCounterColumn - 1, *sheet.page_setup()));
  session.areas.close_all();
  show_workbook(session, book, kReportDone);
}

// Parsed on the first call and kept for the life of the program, so references to it stay valid;
// C++ makes the initialization of a local static thread-safe. The plan below is built once in the
// same way.
const RuleTable& first_generation_table() {
  static const RuleTable table = RuleTable::parse(rule_tables::first_generation_name, rule_tables::first_generation);
  return table;
}

const RulePlan& first_generation_plan() {
  static const RulePlan plan = superseded_plan(first_generation_table(), kFirstGenerationColumns.size());
  return plan;
}

}  // namespace vok::talvero
