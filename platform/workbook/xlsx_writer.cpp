#include "platform/workbook/xlsx_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/utf8_text.h"
#include "platform/workbook/xlsx_library.h"
#include "platform/workbook/xlsx_row_runs.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;
using detail::fail;
using detail::Formats;
using detail::FileBeside;
using detail::LibraryBook;
using detail::RowRuns;

// The XML of plain rows as the library writes them: "<row r=...>" and each cell's inline
// text or framed blank, with its style attribute (StyleId-indexed). Copies share one table of
// column letters, and rows() reads the sheet only, so workers may each hold one.
class PlainRowsXml {
 public:
  explicit PlainRowsXml(uint32_t columns) : letters_(std::make_shared<std::vector<std::string>>()) {
    letters_->reserve(columns);
    for (uint32_t c = 1; c <= columns; ++c) letters_->push_back(column_letters(c));
  }

  // The length of row `r`'s XML with `cells` cells, whose own lengths cell_bytes() gives.
  size_t row_bytes(uint32_t r, size_t cells) const {
    const size_t number = digits(r);
    return kRowStart.size() + number + kRowOpened.size() + kRowEnd.size() + cells * number;
  }
  // A cell's XML without its row number.
  size_t cell_bytes(uint32_t c, const std::string& style_attribute, const CellView& cell) const {
    const size_t head = kCellStart.size() + (*letters_)[c - 1].size() + style_attribute.size();
    if (cell.kind == CellKind::empty) return head + kBlankEnd.size();
    return head + kTextStart.size() + cell.text.size() + kTextEnd.size();
  }
  // The XML of the plain rows `first` to `last` of `sheet`, `bytes` long; their rows without
  // cells give none.
  std::string rows(const Sheet& sheet, uint32_t first, uint32_t last, const std::vector<std::string>& styles,
                   size_t bytes) const {
    std::string xml;
    xml.reserve(bytes);
    for (uint32_t r = first; r <= last; ++r) {
      const fmt::format_int number(r);
      const std::string_view row(number.data(), number.size());
      bool any = false;
      sheet.for_each_written(r, [&](uint32_t c, const CellView& cell) {
        if (!any) {
          xml += kRowStart;
          xml += row;
          xml += kRowOpened;
          any = true;
        }
        xml += kCellStart;
        xml += (*letters_)[c - 1];
        xml += row;
        xml += styles[cell.style];
        if (cell.kind == CellKind::empty) {
          xml += kBlankEnd;
        } else {
          xml += kTextStart;
          xml += cell.text;
          xml += kTextEnd;
        }
        return true;
      });
      if (any) xml += kRowEnd;
    }
    return xml;
  }

 private:
  static constexpr std::string_view kRowStart = "<row r=\"", kRowOpened = "\">", kRowEnd = "</row>";
  static constexpr std::string_view kCellStart = "<c r=\"", kBlankEnd = "\"/>";
  static constexpr std::string_view kTextStart = "\" t=\"inlineStr\"><is><t>", kTextEnd = "</t></is></c>";

  static size_t digits(uint32_t n) { return fmt::format_int(n).size(); }

  std::shared_ptr<std::vector<std::string>> letters_;  // by column, from 1
};

// Writes one sheet row by row, as the library's streaming mode requires.
class SheetWriter {
 public:
  SheetWriter(const fs::path& path, lxw_workbook* book, const Sheet& sheet, size_t number, Formats& formats,
              RowRuns& runs)
      : path_(path), book_(book), sheet_(sheet), number_(number), formats_(formats), runs_(runs) {
    sheet_out_ = workbook_add_worksheet(book, sheet.name().c_str());
    if (!sheet_out_) fail(path_, "can't add the sheet " + sheet.name());
  }

  void write() {
    write_page_setup();
    write_columns();
    merges_ = sheet_.merges();
    std::stable_sort(merges_.begin(), merges_.end(),
                     [](const CellRange& a, const CellRange& b) { return a.first_row < b.first_row; });
    for (uint32_t r = 1; r <= sheet_.last_row(); ++r) {
      if (const double height = sheet_.row_height(r); height > 0)
        check(worksheet_set_row(sheet_out_, r - 1, height, nullptr), r, 1);
      const bool merge_starts = next_merge_ < merges_.size() && merges_[next_merge_].first_row <= r;
      // The library numbers the formats of a sheet's last row only when the book is closed,
      // after every other sheet's; that row goes through it so the styles part keeps its order.
      if (sheet_.row_height(r) > 0 || merge_starts || r == sheet_.last_row() || !write_plain_row(r)) {
        flush_plain_rows();
        merge_through(r);
        const uint32_t last = sheet_.last_column(r);
        for (uint32_t c = sheet_.next_written_column(r, 1); c <= last; c = sheet_.next_written_column(r, c + 1))
          write_cell(r, c);
      }
    }
    flush_plain_rows();
    merge_through(kMaxRows);
    write_charts();
  }

 private:
  // The library takes a text that begins with "=" as a reference: such a title or name keeps
  // its text behind a blank.
  static std::string chart_text(const std::string& text) { return text.starts_with("=") ? " " + text : text; }

  void write_charts() {
    for (const Chart& c : sheet_.charts()) {
      lxw_chart* chart = workbook_add_chart(book_, LXW_CHART_COLUMN);
      if (!chart) fail(path_, "can't add a chart to the sheet " + sheet_.name());
      for (const ChartSeries& s : c.series) {
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        if (!series) fail(path_, "can't add a chart series to the sheet " + sheet_.name());
        const auto range = [&](const ChartRange& r, auto set) {
          set(series, sheet_.name().c_str(), r.first_row - 1, static_cast<lxw_col_t>(r.first_column - 1), r.last_row - 1,
              static_cast<lxw_col_t>(r.last_column - 1));
        };
        range(s.categories, chart_series_set_categories);
        range(s.values, chart_series_set_values);
        chart_series_set_name(series, chart_text(s.name).c_str());
      }
      if (!c.title.empty()) chart_title_set_name(chart, chart_text(c.title).c_str());
      lxw_chart_options options{};
      options.x_scale = c.width / 480.0;  // the library's chart is 480 by 288 pixels
      options.y_scale = c.height / 288.0;
      check(worksheet_insert_chart_opt(sheet_out_, c.anchor_row - 1, static_cast<lxw_col_t>(c.anchor_column - 1), chart,
                                       &options),
            c.anchor_row, c.anchor_column);
    }
  }

  // Runs of columns alike in width, style and hiding become one column record. Columns with
  // cells take the sheet's own style too, so that their empty cells show it. (Giving it to
  // every column of the sheet would make the library walk all of them for every row.)
  void write_columns() {
    const uint32_t end = std::max(sheet_.last_set_column(), sheet_.last_column());
    for (uint32_t first = 1, last; first <= end; first = last + 1) {
      const std::optional<double> width = sheet_.column_width(first);
      const StyleId style = sheet_.column_style(first);
      const bool hidden = sheet_.column_hidden(first);
      for (last = first; last < end && sheet_.column_width(last + 1) == width && sheet_.column_style(last + 1) == style &&
                         sheet_.column_hidden(last + 1) == hidden;)
        ++last;
      lxw_row_col_options options{};
      options.hidden = hidden ? LXW_TRUE : LXW_FALSE;
      if (width || style != kDefaultStyle || hidden)
        check(worksheet_set_column_opt(sheet_out_, first - 1, last - 1, width.value_or(LXW_DEF_COL_WIDTH),
                                       formats_.of(style), &options),
              1, first);
    }
  }

  // A sheet without a page setup gets none of the library's calls, so its part stays as
  // the library writes it by default.
  void write_page_setup() {
    const std::optional<PageSetup>& page = sheet_.page_setup();
    if (!page) return;
    if (page->paper != 0) worksheet_set_paper(sheet_out_, page->paper);
    if (page->orientation == PageOrientation::landscape) worksheet_set_landscape(sheet_out_);
    else worksheet_set_portrait(sheet_out_);
    if (page->fits_to_pages()) worksheet_fit_to_pages(sheet_out_, page->fit_width, page->fit_height);
    if (page->has_title_rows())
      check(worksheet_repeat_rows(sheet_out_, page->title_first_row - 1, page->title_last_row - 1), page->title_first_row, 1);
    const PageMargins& m = page->margins;
    worksheet_set_margins(sheet_out_, m.left, m.right, m.top, m.bottom);
    if (page->center_horizontally) worksheet_center_horizontally(sheet_out_);
  }

  // The library takes a merge only while its last row is still to come; merging before the
  // first row's cells are written keeps the first cell's value and every cell's own format.
  void merge_through(uint32_t row) {
    for (; next_merge_ < merges_.size() && merges_[next_merge_].first_row <= row; ++next_merge_) {
      const CellRange& m = merges_[next_merge_];
      check(worksheet_merge_range(sheet_out_, m.first_row - 1, static_cast<lxw_col_t>(m.first_column - 1), m.last_row - 1,
                                  static_cast<lxw_col_t>(m.last_column - 1), "", nullptr),
            m.first_row, m.first_column);
    }
  }

  void write_cell(uint32_t r, uint32_t c) {
    const CellView cell = sheet_.cell(r, c);
    const lxw_row_t row = r - 1;
    const auto column = static_cast<lxw_col_t>(c - 1);
    lxw_format* format = formats_.of(cell.style);
    switch (cell.kind) {
      case CellKind::empty:
        if (cell.style != sheet_.column_style(c))
          check(worksheet_write_blank(sheet_out_, row, column, formats_.made(cell.style)), r, c);
        break;
      case CellKind::text:
        check(worksheet_write_string(sheet_out_, row, column, file_text(cell.text, r, c), format), r, c);
        break;
      case CellKind::number:
      case CellKind::date:
        check(worksheet_write_number(sheet_out_, row, column, finite(cell.number, r, c), format), r, c);
        break;
      case CellKind::boolean:
        check(worksheet_write_boolean(sheet_out_, row, column, cell.number != 0, format), r, c);
        break;
      case CellKind::formula_number:
        formula_.assign(cell.formula);
        check(worksheet_write_formula_num(sheet_out_, row, column, formula_.c_str(), format, finite(cell.number, r, c)),
              r, c);
        break;
      case CellKind::formula_text:
        formula_.assign(cell.formula);
        check(worksheet_write_formula_str(sheet_out_, row, column, formula_.c_str(), format, file_text(cell.text, r, c)),
              r, c);
        break;
    }
  }

  // The rows of a long list hold only plain texts and framed blanks. Such a row is written
  // straight to the library's row stream, as the library itself would write it, sparing it
  // a cell allocated and a walk of every column per cell. False, with nothing written, for
  // a row with any other cell, which then goes through the library. Here the row is only
  // judged and its formats numbered; its XML is made later, on a worker for a long run.
  bool write_plain_row(uint32_t r) {
    // The whole row is judged before any of its formats is asked for its index: the library
    // numbers formats as they are first used, and a row handed back to it must find them
    // unnumbered, so that the styles part keeps the order the library alone gives it.
    size_t bytes = 0, cells = 0;
    bool numbered = true;
    uint32_t first_column = kMaxColumns, last_column = 0;
    const bool plain = sheet_.for_each_written(r, [&](uint32_t c, const CellView& cell) {
      if (cell.kind != CellKind::empty && (cell.kind != CellKind::text || !plain_text(cell.text))) return false;
      if (cell.kind == CellKind::text && detail::too_long_for_a_cell(cell.text))
        return false;
      // A cell without a format of its own would take its column's from the library.
      if (cell.style == kDefaultStyle) return false;
      const std::string* style = cell.style < styles_->size() ? &(*styles_)[cell.style] : nullptr;
      if (!style || style->empty()) numbered = false;
      else bytes += plain_xml_.cell_bytes(c, *style, cell);
      if (cells++ == 0) first_column = c - 1;
      last_column = c - 1;
      return true;
    });
    if (!plain) return false;
    if (cells == 0) return true;
    lxw_worksheet_write_single_row(sheet_out_);  // the library's pending row goes first
    if (!numbered) {
      bytes = 0;
      const bool resolved = sheet_.for_each_written(r, [&](uint32_t c, const CellView& cell) {
        const std::string* style = style_attribute(cell.style);
        if (!style) return false;
        bytes += plain_xml_.cell_bytes(c, *style, cell);
        return true;
      });
      if (!resolved) return false;
    }
    if (plain_rows_bytes_ == 0) plain_first_row_ = r;
    plain_last_row_ = r;
    plain_rows_bytes_ += plain_xml_.row_bytes(r, cells) + bytes;
    if (runs_.chunk_bytes() == 0 && plain_rows_bytes_ >= kStreamWriteBytes) flush_plain_rows();
    else if (runs_.chunk_bytes() > 0 && plain_rows_bytes_ >= runs_.chunk_bytes()) send_run_chunk();
    sheet_out_->optimize_row->row_num = r - 1;
    sheet_out_->dim_rowmin = std::min(sheet_out_->dim_rowmin, static_cast<lxw_row_t>(r - 1));
    sheet_out_->dim_rowmax = std::max(sheet_out_->dim_rowmax, static_cast<lxw_row_t>(r - 1));
    sheet_out_->dim_colmin = std::min(sheet_out_->dim_colmin, static_cast<lxw_col_t>(first_column));
    sheet_out_->dim_colmax = std::max(sheet_out_->dim_colmax, static_cast<lxw_col_t>(last_column));
    return true;
  }

  // "\" s=\"<index>" for the format of `style`, numbered by the library when first asked;
  // none when the library gives it no index.
  const std::string* style_attribute(StyleId style) {
    if (styles_->size() <= style || (*styles_)[style].empty()) {
      const int32_t index = lxw_format_get_xf_index(formats_.made(style));
      if (index <= 0) return nullptr;
      // Chunks in the workers' hands keep the table they were given.
      if (styles_.use_count() > 1) styles_ = std::make_shared<std::vector<std::string>>(*styles_);
      if (styles_->size() <= style) styles_->resize(style + 1);
      (*styles_)[style] = "\" s=\"";
      (*styles_)[style] += fmt::format_int(index).c_str();
    }
    return &(*styles_)[style];
  }

  // The plain rows gathered so far, as XML.
  std::string plain_rows_xml() const {
    return plain_xml_.rows(sheet_, plain_first_row_, plain_last_row_, *styles_, plain_rows_bytes_);
  }

  // A chunk's worth of plain rows goes to a worker, which makes their XML and compresses it,
  // as part of a run that a marker in the row stream stands for. The sheet stays as it is
  // until the package is written.
  void send_run_chunk() {
    if (!in_run_) {
      write_to_stream(RowRuns::kMarker);
      runs_.start_run(number_);
      in_run_ = true;
    }
    runs_.add(number_, [xml = plain_xml_, sheet = &sheet_, first = plain_first_row_, last = plain_last_row_,
                        styles = std::shared_ptr<const std::vector<std::string>>(styles_),
                        bytes = plain_rows_bytes_] { return xml.rows(*sheet, first, last, *styles, bytes); },
              plain_rows_bytes_);
    plain_rows_bytes_ = 0;
  }

  // The plain rows gathered so far end their run, ahead of anything the library writes
  // next. A run shorter than a chunk goes to the row stream itself.
  void flush_plain_rows() {
    if (in_run_) {
      if (plain_rows_bytes_ > 0) send_run_chunk();
      in_run_ = false;
      return;
    }
    if (plain_rows_bytes_ > 0) write_to_stream(plain_rows_xml());
    plain_rows_bytes_ = 0;
  }

  void write_to_stream(std::string_view xml) {
    if (!xml.empty() && std::fwrite(xml.data(), 1, xml.size(), sheet_out_->file) != xml.size())
      fail(path_, fmt::format("sheet {}: can't write its rows: {}", sheet_.name(), detail::errno_text(errno)));
  }

  // A text the library would write as it stands: not empty, no blank at either end (which
  // asks for xml:space), nothing it escapes (markup, control characters, an underscore).
  // (The other blanks that isspace() knows are control characters, refused anyway.)
  static bool plain_text(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    return std::none_of(text.begin(), text.end(), [](char ch) { return kEscaped[static_cast<unsigned char>(ch)]; });
  }
  // The bytes a plain text can't hold.
  static constexpr std::array<bool, 256> kEscaped = [] {
    std::array<bool, 256> escaped{};
    for (int b = 0; b < 0x20; ++b) escaped[b] = true;
    for (const char ch : std::string_view("\x7F&<>\"'_")) escaped[static_cast<unsigned char>(ch)] = true;
    return escaped;
  }();

  const char* file_text(std::string_view text, uint32_t r, uint32_t c) {
    if (detail::too_long_for_a_cell(text))
      fail_at(r, c, fmt::format("a text of {} characters is longer than a cell holds ({})", utf16_length(text),
                                detail::kMaxTextUnits));
    return detail::library_text(text, text_);
  }

  double finite(double number, uint32_t r, uint32_t c) const {
    if (!std::isfinite(number)) fail_at(r, c, fmt::format("the number {} can't be stored in a workbook", number));
    return number;
  }

  void check(lxw_error err, uint32_t r, uint32_t c) const {
    if (err != LXW_NO_ERROR) fail_at(r, c, lxw_strerror(err));
  }

  [[noreturn]] void fail_at(uint32_t r, uint32_t c, const std::string& what) const {
    fail(path_, fmt::format("sheet {}, cell {}: {}", sheet_.name(), cell_address(r, c), what));
  }

  const fs::path& path_;
  lxw_workbook* book_;
  const Sheet& sheet_;
  size_t number_;  // of the sheet in the workbook, from 1
  Formats& formats_;
  RowRuns& runs_;
  bool in_run_ = false;  // plain rows have gone to the compressor since the library last wrote
  lxw_worksheet* sheet_out_ = nullptr;
  std::vector<CellRange> merges_;  // by first row
  size_t next_merge_ = 0;
  std::string text_;     // the current text, as the library takes it
  std::string formula_;  // the current formula, likewise
  static constexpr size_t kStreamWriteBytes = size_t{1} << 20;
  PlainRowsXml plain_xml_{sheet_.last_column()};
  // The plain rows not yet written, in a few large writes rather than many small: their
  // rows and the length of their XML.
  uint32_t plain_first_row_ = 0, plain_last_row_ = 0;
  size_t plain_rows_bytes_ = 0;
  // The style attributes by style id, once asked for; a new table once a worker holds this one.
  std::shared_ptr<std::vector<std::string>> styles_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace

void write_xlsx(const std::filesystem::path& path, const Workbook& book) {
  detail::write_xlsx_with(path, book, detail::PackageOptions{});
}

void detail::write_xlsx_with(const std::filesystem::path& path, const Workbook& book, const PackageOptions& options) {
  if (book.sheet_count() == 0) fail(path, "a workbook needs at least one sheet");
  // The library writes its package beside the target; long runs of rows are compressed
  // meanwhile on worker threads and spliced in by a second file, when there are any.
  FileBeside library_file(path);
  RowRuns runs(options.chunk_bytes);
  {
    LibraryBook library(library_file.path());
    if (!library.get()) fail(path, "can't start the workbook");
    Formats formats(path, library.get(), book.styles());
    for (size_t i = 1; i <= book.sheet_count(); ++i)
      SheetWriter(path, library.get(), book.sheet(i), i, formats, runs).write();
    if (const lxw_error err = library.close(); err != LXW_NO_ERROR)
      fail(path, std::string("writing failed: ") + lxw_strerror(err));
  }
  if (runs.empty()) {
    library_file.commit();
    return;
  }
  FileBeside file(path);
  runs.repackage(library_file.path(), file.path(), path, options);
  file.commit();
}

}  // namespace vok::workbook
