/*
 * Splits a table's records into pages and writes them row by row, one sheet a page.
 * write_table_pages() sets up the file and the library's book; PagesWriter then writes the field
 * names and records of each page, with the model's top rows before them and a closing row after
 * them on a modelled first sheet. The order matters, as constant-memory mode can't return to a row
 * once a later one is begun. Rows and columns count from 1 here but from 0 in the library, hence
 * the "- 1" in its calls.
 */
#include "platform/workbook/table_pages.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/numeric.h"
#include "platform/workbook/library_error_text.h"
#include "platform/workbook/xlsx_library.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;
using detail::fail;

// Writes the sheets of one table, one row after the other.
class PagesWriter {
 public:
  PagesWriter(const fs::path& path, lxw_workbook* book, const dbf::Table& table, const TablePagesLook& look)
      : path_(path), book_(book), table_(table), look_(look), fields_(table.fields().size()) {
    // page_count() divides by this number, so zero has to be refused before write() runs.
    if (look.rows_per_page == 0) throw std::invalid_argument("a page of no records");
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i] = table.field(i);
    date_format_ = workbook_add_format(book_);
    if (!date_format_) fail(path_, "no hay memoria suficiente para los formatos de celda");
    format_set_num_format(date_format_, "dd/mm/yyyy");
    if (look.first_sheet) {
      if (look.first_sheet->sheet_count() == 0) throw std::invalid_argument("the first sheet's model has no sheet");
      model_ = &look.first_sheet->sheet(1);
      formats_.emplace(path_, book_, look.first_sheet->styles());
    }
  }

  void write() {
    const uint64_t records = table_.record_count();
    const uint32_t pages = page_count(records, look_.rows_per_page);
    // There is at least one page, so even an empty table gets its field names. With no records and
    // a minimum of 3, sheet 1 holds the names and sheets 2 and 3 are added but left empty.
    for (uint32_t i = 1; i <= std::max(pages, look_.minimum_sheets); ++i) {
      lxw_worksheet* sheet = add_sheet(i);
      if (i > pages) continue;
      const bool first = i == 1 && model_ != nullptr;
      const uint32_t names_row = first ? look_.names_row : 1;
      const PageSpan span = page_span(i, records, look_.rows_per_page);
      // Counts the names row, the page's records and, on the modelled sheet, the closing row.
      // Deleted records count too, although they take no row, so the test needs no pass over the
      // records.
      if (names_row + (span.end - span.first) + (first ? 1 : 0) > kMaxRows)
        throw std::invalid_argument(fmt::format("row {} leaves no room for {} records", names_row, span.end - span.first));
      if (first) write_model_top(sheet);
      write_names(sheet, names_row, first);
      write_records(sheet, span, names_row, first);
    }
  }

 private:
  lxw_worksheet* add_sheet(uint32_t i) {
    const std::string name = look_.sheet_name(i);
    lxw_worksheet* sheet = workbook_add_worksheet(book_, name.c_str());
    if (!sheet) fail(path_, "no se puede agregar la hoja " + name);
    return sheet;
  }

  // Needs a model: formats_ is filled only together with model_.
  lxw_format* model_format(uint32_t row, uint32_t column) { return formats_->of(model_->cell(row, column).style); }

  // The model's columns, height and rows above the field names.
  void write_model_top(lxw_worksheet* sheet) {
    if (look_.first_sheet_row_height > 0) worksheet_set_default_row(sheet, look_.first_sheet_row_height, LXW_FALSE);
    // Covers the wider of the table and the model, so a frame or column style to the right of the
    // last field is kept.
    const auto columns = std::max<uint32_t>(static_cast<uint32_t>(fields_.size()), model_->last_column());
    for (uint32_t c = 1; c <= columns; ++c) {
      const std::optional<double> width = model_->column_width(c);
      const StyleId style = model_->column_style(c);
      // The library sets width and format in one call, so a column with a style but no width is
      // given the library's default width.
      if (width || style != kDefaultStyle)
        check(worksheet_set_column(sheet, c - 1, c - 1, width.value_or(LXW_DEF_COL_WIDTH), formats_->of(style)), 1, c);
    }
    for (uint32_t r = 1; r < look_.names_row; ++r) {
      if (const double height = model_->row_height(r); height > 0) check(worksheet_set_row(sheet, r - 1, height, nullptr), r, 1);
      for (uint32_t c = 1; c <= model_->last_column(r); ++c) {
        const CellView cell = model_->cell(r, c);
        lxw_format* format = formats_->of(cell.style);
        if (cell.kind == CellKind::text) {
          write_text(sheet, r, c, cell.text, format);
        } else if (cell.kind != CellKind::empty) {
          // Whatever is neither text nor empty goes out as its number, and the format decides how
          // it shows.
          check(worksheet_write_number(sheet, r - 1, static_cast<lxw_col_t>(c - 1), cell.number, format), r, c);
        } else if (cell.style != model_->column_style(c)) {
          // An empty cell is written only where its style departs from its column's, which
          // worksheet_set_column() has already applied.
          check(worksheet_write_blank(sheet, r - 1, static_cast<lxw_col_t>(c - 1), formats_->made(cell.style)), r, c);
        }
      }
    }
  }

  void write_names(lxw_worksheet* sheet, uint32_t row, bool styled) {
    for (uint32_t c = 1; c <= fields_.size(); ++c)
      write_text(sheet, row, c, table_.fields()[c - 1].name, styled ? model_format(row, c) : nullptr);
    // Carries the row's styles on past the last field, for a model wider than the table. When it
    // is no wider, close_row() has nothing to loop over.
    if (styled) close_row(sheet, row, row, static_cast<uint32_t>(fields_.size()) + 1);
  }

  // Blank styled cells of the model row `model_row` from column `from` on, on sheet row `row`.
  void close_row(lxw_worksheet* sheet, uint32_t row, uint32_t model_row, uint32_t from) {
    for (uint32_t c = from; c <= model_->last_column(model_row); ++c) {
      const StyleId style = model_->cell(model_row, c).style;
      if (style != model_->column_style(c))
        check(worksheet_write_blank(sheet, row - 1, static_cast<lxw_col_t>(c - 1), formats_->made(style)), row, c);
    }
  }

  // Writes the page's undeleted records below the names row, then the closing row. With names_row
  // 11, the first record goes to row 12 in the styles of model row 12, each later one takes those
  // of model row 13, and the row after the last takes those of model row 14. Formats are looked up
  // once per column beforehand, not again for each record.
  void write_records(lxw_worksheet* sheet, const PageSpan& span, uint32_t names_row, bool styled) {
    // The formats of the first record's row, of the rows after it, by column.
    std::array<std::vector<lxw_format*>, 2> formats;
    std::array<std::vector<StyleId>, 2> styles;
    for (size_t k = 0; k < 2 && styled; ++k)
      for (uint32_t c = 1; c <= fields_.size(); ++c) {
        const auto model_row = static_cast<uint32_t>(names_row + 1 + k);
        formats[k].push_back(model_format(model_row, c));
        styles[k].push_back(model_->cell(model_row, c).style);
      }
    uint32_t row = names_row;
    for (uint64_t recno = span.first; recno < span.end; ++recno) {
      const dbf::Row record = table_.row(static_cast<uint32_t>(recno));
      // Skipped before `row` advances, so a deleted record leaves no gap and the first one kept
      // still gets the first record's styles.
      if (record.deleted()) continue;
      // `row` equals names_row only until a record has been written.
      const size_t k = row == names_row ? 0 : 1;
      ++row;
      for (uint32_t c = 1; c <= fields_.size(); ++c) {
        lxw_format* format = styled ? formats[k][c - 1] : nullptr;
        // A plain cell looks like its column already, so write_value() can leave it out when the
        // field is blank.
        const bool plain = !styled || styles[k][c - 1] == model_->column_style(c);
        write_value(sheet, row, c, record, fields_[c - 1], format, plain);
      }
      if (styled) close_row(sheet, row, names_row + 1 + static_cast<uint32_t>(k), static_cast<uint32_t>(fields_.size()) + 1);
    }
    // When no record was written, `row` is still names_row and the closing row comes right under
    // the names.
    if (styled) close_row(sheet, row + 1, names_row + 3, 1);
  }

  void write_value(lxw_worksheet* sheet, uint32_t r, uint32_t c, const dbf::Row& record, const dbf::Field& f,
                   lxw_format* format, bool plain) {
    const lxw_row_t row = r - 1;
    const auto column = static_cast<lxw_col_t>(c - 1);
    const std::string_view raw = record.raw(f);
    // Logical fields skip the blank test, so they get a boolean whatever they hold.
    const bool blank = f.type != dbf::type::Logical && dbf::is_blank(raw);
    if (blank) {
      if (!plain) check(worksheet_write_blank(sheet, row, column, format), r, c);
      return;
    }
    switch (f.type) {
      case dbf::type::Numeric:
      case dbf::type::Float:
        check(worksheet_write_number(sheet, row, column, dbf::parse_number(raw), format), r, c);
        return;
      case dbf::type::Logical:
        check(worksheet_write_boolean(sheet, row, column, record.logical(f) ? 1 : 0, format), r, c);
        return;
      case dbf::type::Date: {
        const dbf::Date d = record.date(f);
        // A date that isn't blank but still reads as empty leaves the switch and is written as
        // text below, so its characters aren't lost.
        if (d.empty()) break;
        lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
        // Without a format the spreadsheet would show a bare day number, so date_format_ steps in
        // where the sheet gives none.
        check(worksheet_write_datetime(sheet, row, column, &when, format ? format : date_format_), r, c);
        return;
      }
      default: break;
    }
    write_text(sheet, r, c, dbf::to_utf8(dbf::trim_right(raw), table_.codepage()), format);
  }

  void write_text(lxw_worksheet* sheet, uint32_t r, uint32_t c, std::string_view text, lxw_format* format) {
    // Tested before the library sees the text, so the error says what is wrong and in which cell.
    if (detail::too_long_for_a_cell(text)) fail_at(r, c, "un texto más largo de lo que cabe en una celda");
    check(worksheet_write_string(sheet, r - 1, static_cast<lxw_col_t>(c - 1), detail::library_text(text, text_), format),
          r, c);
  }

  // Takes the row and column counted from 1, as fail_at() does, not the library's.
  void check(lxw_error err, uint32_t r, uint32_t c) const {
    if (err != LXW_NO_ERROR) fail_at(r, c, xlsx_error_text(err));
  }

  [[noreturn]] void fail_at(uint32_t r, uint32_t c, const std::string& what) const {
    fail(path_, fmt::format("celda {}: {}", cell_address(r, c), what));
  }

  // The path, table and look are held by reference and model_ points into the look's workbook, so
  // all of them must outlive the writer.
  const fs::path& path_;
  lxw_workbook* book_;
  const dbf::Table& table_;
  const TablePagesLook& look_;
  std::vector<dbf::Field> fields_;
  const Sheet* model_ = nullptr;
  std::optional<detail::Formats> formats_;  // of the model's styles
  lxw_format* date_format_ = nullptr;
  std::string text_;  // the current text, as the library takes it
};

}  // namespace

// With pages of 1,000,000, 2,400,000 records give 2 + 1 = 3 pages, the last holding 400,000.
// 2,500,000 records round up to 3 and give 4 pages, the last with no records. Rounding down is
// made good by the added page, so no record is left over.
uint32_t page_count(uint64_t records, uint32_t rows_per_page) {
  // records / rows rounded half up, in whole numbers for an odd page size too
  return static_cast<uint32_t>((2 * records + rows_per_page) / (2 * uint64_t{rows_per_page})) + 1;
}

PageSpan page_span(uint32_t page, uint64_t records, uint32_t rows_per_page) {
  // `page` must be at least 1, or page - 1 wraps round. The product is taken in 64 bits, since
  // 4,295 pages of a million already pass the 32-bit range. Both ends are held to `records`, so
  // page 4 of 2,500,000 records is the empty span [2500000, 2500000).
  const uint64_t first = std::min<uint64_t>(uint64_t{page - 1} * rows_per_page, records);
  return {first, std::min<uint64_t>(first + rows_per_page, records)};
}

void write_table_pages(const std::filesystem::path& path, const dbf::Table& table, const TablePagesLook& look) {
  // Declared before the library's book, so that on an exception the book is destroyed first and
  // the file after it. Errors still name `path`, the file the caller asked for.
  detail::FileBeside file(path);
  detail::LibraryBook library(file.path());
  if (!library.get()) fail(path, "no se puede comenzar el libro");
  PagesWriter(path, library.get(), table, look).write();
  // The book has to be closed before commit(), as closing is what completes the file. An exception
  // anywhere earlier skips the commit.
  library.close(path);
  file.commit();
}

}  // namespace vok::workbook
