#include "platform/workbook/xlsx_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/utf8_text.h"
#include "platform/workbook/library_error_text.h"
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
  // A cell's XML without its row number and its style attribute.
  size_t cell_bytes(uint32_t c, const CellView& cell) const {
    const size_t head = kCellStart.size() + (*letters_)[c - 1].size();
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

// The bytes a plain text can't hold.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int b = 0; b < 0x20; ++b) escaped[b] = true;
  for (const char ch : std::string_view("\x7F&<>\"'_")) escaped[static_cast<unsigned char>(ch)] = true;
  return escaped;
}();

// A text the library would write as it stands: not empty, no blank at either end (which
// asks for xml:space), nothing it escapes (markup, control characters, an underscore).
// (The other blanks that isspace() knows are control characters, refused anyway.)
bool plain_text(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  return std::none_of(text.begin(), text.end(), [](char ch) { return kEscaped[static_cast<unsigned char>(ch)]; });
}

// What a row's cells alone say of the way it is written, apart from the library's state.
struct JudgedRow {
  static constexpr size_t kMostStyles = 8;  // a row of more styles goes through the library
  struct StyleCells {
    StyleId style;
    uint32_t cells;
  };
  enum class Kind : uint8_t { plain, other } kind = Kind::other;
  uint8_t styles = 0;
  uint16_t first_column = 0, last_column = 0;  // from 0
  uint32_t cells = 0;
  uint64_t bytes = 0;  // of its cells' XML, without their row numbers and style attributes
  std::array<StyleCells, kMostStyles> style_cells{};  // in the order the styles first come
};

// The rows of a long list hold only plain texts and framed blanks: such a row can be
// written straight to the library's row stream, as the library itself would write it,
// sparing it a cell allocated and a walk of every column per cell. A row is plain when
// every cell is a framed blank or a plain text, each with a style of its own, in at most
// JudgedRow::kMostStyles styles; `other` otherwise.
JudgedRow judge_row(const Sheet& sheet, const PlainRowsXml& xml, uint32_t r) {
  JudgedRow j;
  uint32_t first_column = kMaxColumns, last_column = 0;
  const bool plain = sheet.for_each_written(r, [&](uint32_t c, const CellView& cell) {
    if (cell.kind != CellKind::empty && (cell.kind != CellKind::text || !plain_text(cell.text))) return false;
    if (cell.kind == CellKind::text && detail::too_long_for_a_cell(cell.text)) return false;
    // A cell without a format of its own would take its column's from the library.
    if (cell.style == kDefaultStyle) return false;
    size_t k = 0;
    while (k < j.styles && j.style_cells[k].style != cell.style) ++k;
    if (k == j.styles) {
      if (k == JudgedRow::kMostStyles) return false;
      j.style_cells[j.styles++] = {cell.style, 0};
    }
    ++j.style_cells[k].cells;
    j.bytes += xml.cell_bytes(c, cell);
    if (j.cells++ == 0) first_column = c - 1;
    last_column = c - 1;
    return true;
  });
  j.kind = plain ? JudgedRow::Kind::plain : JudgedRow::Kind::other;
  j.first_column = static_cast<uint16_t>(first_column);
  j.last_column = static_cast<uint16_t>(last_column);
  return j;
}

// Judges a long sheet's rows on threads of its own, ahead of the thread that writes them,
// in blocks held in a ring so that it runs at most the ring's length ahead. Each slot of the
// ring is one thread's: the block a slot held is never still being judged when the next
// comes to it.
class RowJudge {
 public:
  // Judged in blocks of `block_rows` on at most `most_threads`.
  RowJudge(const Sheet& sheet, const PlainRowsXml& xml, uint32_t block_rows, unsigned most_threads)
      : sheet_(sheet), xml_(xml), block_rows_(std::max(block_rows, 1u)),
        blocks_((sheet.last_row() + block_rows_ - 1) / block_rows_), ring_(kRing) {
    for (Slot& slot : ring_) slot.rows.resize(block_rows_);
    unsigned threads = kRing;
    while (threads > std::max(most_threads, 1u)) threads /= 2;  // a share of the slots each
    try {
      for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this, t, threads] { work(t, threads); });
    } catch (...) {
      stop();  // a thread that can't start ends those started
      throw;
    }
  }
  RowJudge(const RowJudge&) = delete;
  RowJudge& operator=(const RowJudge&) = delete;
  ~RowJudge() { stop(); }

  // Row `r` judged, or none when its block is not judged yet. Asked for rows in rising order
  // from one thread, which so tells that the blocks before r's may be judged over.
  const JudgedRow* find(uint32_t r) {
    const uint64_t block = (r - 1) / block_rows_;
    if (block > passed_.load(std::memory_order_relaxed)) passed_.store(block, std::memory_order_release);
    const Slot& slot = ring_[block % kRing];
    if (slot.block.load(std::memory_order_acquire) != block) return nullptr;
    return &slot.rows[(r - 1) % block_rows_];
  }

 private:
  static constexpr uint64_t kRing = 32;  // a power of two
  struct Slot {
    std::atomic<uint64_t> block{~uint64_t{0}};  // the block its rows hold
    std::vector<JudgedRow> rows;
  };

  void stop() {
    stopping_ = true;
    for (std::thread& t : threads_) t.join();
  }

  // Judges the blocks `first`, `first` + `step`, ...: those of the slots that are its own.
  void work(uint64_t first, uint64_t step) {
    for (uint64_t block = first; block < blocks_; block += step) {
      // The block's slot is free once the writer is past the block the ring's length before.
      while (block >= passed_.load(std::memory_order_acquire) + kRing) {
        if (stopping_) return;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      if (stopping_) return;
      if (block < passed_.load(std::memory_order_acquire)) continue;  // the writer judged it itself
      Slot& slot = ring_[block % kRing];
      const uint32_t first_row = static_cast<uint32_t>(block * block_rows_) + 1;
      const uint32_t last_row = std::min<uint32_t>(sheet_.last_row(), first_row + block_rows_ - 1);
      for (uint32_t r = first_row; r <= last_row; ++r) slot.rows[r - first_row] = judge_row(sheet_, xml_, r);
      slot.block.store(block, std::memory_order_release);
    }
  }

  const Sheet& sheet_;
  const PlainRowsXml& xml_;
  const uint32_t block_rows_;
  const uint64_t blocks_;
  std::vector<Slot> ring_;
  std::atomic<uint64_t> passed_{0};  // the block the writer is in
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

// Writes one sheet row by row, as the library's streaming mode requires.
class SheetWriter {
 public:
  SheetWriter(const fs::path& path, lxw_workbook* book, const Sheet& sheet, size_t number, Formats& formats,
              RowRuns& runs, const detail::PackageOptions& options)
      : path_(path), book_(book), sheet_(sheet), number_(number), formats_(formats), runs_(runs), options_(options) {
    sheet_out_ = workbook_add_worksheet(book, sheet.name().c_str());
    if (!sheet_out_) fail(path_, "no se puede agregar la hoja " + sheet.name());
  }

  void write() {
    write_page_setup();
    write_columns();
    merges_ = sheet_.merges();
    std::stable_sort(merges_.begin(), merges_.end(),
                     [](const CellRange& a, const CellRange& b) { return a.first_row < b.first_row; });
    // A long list's rows are judged ahead on other threads: judging them here would hold up
    // the compressors, which are quicker.
    if (runs_.chunk_bytes() > 0 && sheet_.last_row() >= options_.judged_ahead_from)
      judge_.emplace(sheet_, plain_xml_, options_.judged_block_rows, std::min(kJudgeThreads, detail::deflate_threads()));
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
    judge_.reset();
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
      if (!chart) fail(path_, "no se puede agregar un gráfico a la hoja " + sheet_.name());
      for (const ChartSeries& s : c.series) {
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        if (!series) fail(path_, "no se puede agregar una serie de gráfico a la hoja " + sheet_.name());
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
    else if (page->scale != 0) worksheet_set_print_scale(sheet_out_, page->scale);
    if (page->has_title_rows())
      check(worksheet_repeat_rows(sheet_out_, page->title_first_row - 1, page->title_last_row - 1), page->title_first_row, 1);
    if (page->has_title_columns())
      check(worksheet_repeat_columns(sheet_out_, static_cast<lxw_col_t>(page->title_first_column - 1),
                                     static_cast<lxw_col_t>(page->title_last_column - 1)),
            1, page->title_first_column);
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

  // Writes row `r` straight to the library's row stream when judge_row() finds it plain;
  // false, with nothing written, otherwise: the row then goes through the library. Here the
  // row is only judged and its formats numbered; its XML is made later, on a worker for a
  // long run.
  bool write_plain_row(uint32_t r) {
    const JudgedRow* judged = judge_ ? judge_->find(r) : nullptr;
    JudgedRow own;
    if (!judged) {
      own = judge_row(sheet_, plain_xml_, r);
      judged = &own;
    }
    if (judged->kind != JudgedRow::Kind::plain) return false;
    const uint32_t cells = judged->cells;
    if (cells == 0) return true;
    const std::span<const JudgedRow::StyleCells> styles(judged->style_cells.data(), judged->styles);
    // The whole row is judged before any of its formats is asked for its index: the library
    // numbers formats as they are first used, and a row handed back to it must find them
    // unnumbered, so that the styles part keeps the order the library alone gives it.
    lxw_worksheet_write_single_row(sheet_out_);  // the library's pending row goes first
    // In the order the row's cells first use them, as the library would number them.
    for (const auto& s : styles)
      if (!style_attribute(s.style)) return false;
    size_t bytes = judged->bytes;
    for (const auto& s : styles) bytes += size_t{s.cells} * (*styles_)[s.style].size();
    const uint32_t first_column = judged->first_column, last_column = judged->last_column;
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
      fail(path_, fmt::format("hoja {}: no se pueden escribir sus filas: {}", sheet_.name(), files::error_text(errno)));
  }

  const char* file_text(std::string_view text, uint32_t r, uint32_t c) {
    if (detail::too_long_for_a_cell(text))
      fail_at(r, c, fmt::format("un texto de {} caracteres es más largo de lo que cabe en una celda ({})", utf16_length(text),
                                detail::kMaxTextUnits));
    return detail::library_text(text, text_);
  }

  double finite(double number, uint32_t r, uint32_t c) const {
    if (!std::isfinite(number)) fail_at(r, c, fmt::format("el número {} no se puede guardar en un libro", number));
    return number;
  }

  void check(lxw_error err, uint32_t r, uint32_t c) const {
    if (err != LXW_NO_ERROR) fail_at(r, c, xlsx_error_text(err));
  }

  [[noreturn]] void fail_at(uint32_t r, uint32_t c, const std::string& what) const {
    fail(path_, fmt::format("hoja {}, celda {}: {}", sheet_.name(), cell_address(r, c), what));
  }

  const fs::path& path_;
  lxw_workbook* book_;
  const Sheet& sheet_;
  size_t number_;  // of the sheet in the workbook, from 1
  Formats& formats_;
  RowRuns& runs_;
  const detail::PackageOptions& options_;
  bool in_run_ = false;  // plain rows have gone to the compressor since the library last wrote
  lxw_worksheet* sheet_out_ = nullptr;
  std::vector<CellRange> merges_;  // by first row
  size_t next_merge_ = 0;
  std::string text_;     // the current text, as the library takes it
  std::string formula_;  // the current formula, likewise
  static constexpr size_t kStreamWriteBytes = size_t{1} << 20;
  PlainRowsXml plain_xml_{sheet_.last_column()};
  static constexpr unsigned kJudgeThreads = 4;  // at most, for rows judged ahead
  std::optional<RowJudge> judge_;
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
  if (book.sheet_count() == 0) fail(path, "un libro necesita al menos una hoja");
  // The library writes its package beside the target; long runs of rows are compressed
  // meanwhile on worker threads and spliced in by a second file, when there are any.
  FileBeside library_file(path);
  RowRuns runs(options.chunk_bytes);
  {
    LibraryBook library(library_file.path());
    if (!library.get()) fail(path, "no se puede comenzar el libro");
    Formats formats(path, library.get(), book.styles());
    for (size_t i = 1; i <= book.sheet_count(); ++i)
      SheetWriter(path, library.get(), book.sheet(i), i, formats, runs, options).write();
    library.close(path);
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
