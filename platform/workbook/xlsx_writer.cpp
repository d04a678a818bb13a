#include "platform/workbook/xlsx_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/workbook/utf8_text.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxTextUnits = 32767;  // characters in one cell

[[noreturn]] void fail(const fs::path& path, const std::string& what) {
  throw std::runtime_error(path.string() + ": " + what);
}

std::string errno_text(int err) { return std::strerror(err); }

// The file written beside the target, removed unless it was renamed over the target.
class FileBeside {
 public:
  explicit FileBeside(const fs::path& dest) : dest_(dest), temp_(dest) {
    static std::atomic<unsigned> counter{0};
    temp_ += ".~" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(dest_, "can't create a file beside it: " + errno_text(errno));
    ::close(fd);
  }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  ~FileBeside() {
    if (!committed_) ::unlink(temp_.c_str());
  }

  const fs::path& path() const { return temp_; }

  // Flushes the finished file and renames it over the target; the folder entry is flushed too.
  void commit() {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(dest_, "can't reopen the file written beside it: " + errno_text(errno));
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0) fail(dest_, "flushing failed: " + errno_text(err));
    if (::rename(temp_.c_str(), dest_.c_str()) != 0) fail(dest_, "can't replace the file: " + errno_text(errno));
    committed_ = true;
    const fs::path folder = dest_.parent_path();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }

 private:
  fs::path dest_;
  fs::path temp_;
  bool committed_ = false;
};

// The library's workbook. Rows are streamed to its temporary files one after the other
// (its constant-memory mode), so a large sheet does not sit in memory twice.
class LibraryBook {
 public:
  explicit LibraryBook(const fs::path& file) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(file.c_str(), &options);
  }
  LibraryBook(const LibraryBook&) = delete;
  LibraryBook& operator=(const LibraryBook&) = delete;
  // Closing is the library's one way to release everything; the file is then discarded.
  ~LibraryBook() {
    if (book_) workbook_close(book_);
  }

  lxw_workbook* get() const { return book_; }
  lxw_error close() {
    lxw_workbook* book = book_;
    book_ = nullptr;
    return workbook_close(book);
  }

 private:
  lxw_workbook* book_ = nullptr;
};

lxw_color_t library_color(Color color) {
  return color.rgb() == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : color.rgb();  // the library reads 0 as "not set"
}

uint8_t library_border(BorderStyle style) {
  switch (style) {
    case BorderStyle::none: return LXW_BORDER_NONE;
    case BorderStyle::thin: return LXW_BORDER_THIN;
    case BorderStyle::medium: return LXW_BORDER_MEDIUM;
    case BorderStyle::thick: return LXW_BORDER_THICK;
    case BorderStyle::dotted: return LXW_BORDER_DOTTED;
    case BorderStyle::dashed: return LXW_BORDER_DASHED;
    case BorderStyle::double_line: return LXW_BORDER_DOUBLE;
    case BorderStyle::hair: return LXW_BORDER_HAIR;
  }
  return LXW_BORDER_NONE;
}

uint8_t library_alignment(HorizontalAlign align) {
  switch (align) {
    case HorizontalAlign::general: return LXW_ALIGN_NONE;
    case HorizontalAlign::left: return LXW_ALIGN_LEFT;
    case HorizontalAlign::center: return LXW_ALIGN_CENTER;
    case HorizontalAlign::right: return LXW_ALIGN_RIGHT;
    case HorizontalAlign::fill: return LXW_ALIGN_FILL;
    case HorizontalAlign::justify: return LXW_ALIGN_JUSTIFY;
    case HorizontalAlign::center_across: return LXW_ALIGN_CENTER_ACROSS;
  }
  return LXW_ALIGN_NONE;
}

uint8_t library_alignment(VerticalAlign align) {
  switch (align) {
    case VerticalAlign::bottom: return LXW_ALIGN_NONE;  // the default
    case VerticalAlign::top: return LXW_ALIGN_VERTICAL_TOP;
    case VerticalAlign::center: return LXW_ALIGN_VERTICAL_CENTER;
    case VerticalAlign::justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
  }
  return LXW_ALIGN_NONE;
}

void set_border(lxw_format* format, const Border& border, void (*set_style)(lxw_format*, uint8_t),
                void (*set_color)(lxw_format*, lxw_color_t)) {
  if (border.style == BorderStyle::none) return;
  set_style(format, library_border(border.style));
  if (!border.color.automatic()) set_color(format, library_color(border.color));
}

void describe(lxw_format* format, const Style& s) {
  if (!s.font_name.empty()) format_set_font_name(format, s.font_name.c_str());
  if (s.font_size > 0) format_set_font_size(format, s.font_size);
  if (s.bold) format_set_bold(format);
  if (s.italic) format_set_italic(format);
  if (!s.font_color.automatic()) format_set_font_color(format, library_color(s.font_color));
  if (s.horizontal != HorizontalAlign::general) format_set_align(format, library_alignment(s.horizontal));
  if (s.vertical != VerticalAlign::bottom) format_set_align(format, library_alignment(s.vertical));
  if (s.indent > 0) format_set_indent(format, s.indent);
  if (s.wrap) format_set_text_wrap(format);
  if (!s.number_format.empty()) format_set_num_format(format, s.number_format.c_str());
  set_border(format, s.left, format_set_left, format_set_left_color);
  set_border(format, s.right, format_set_right, format_set_right_color);
  set_border(format, s.top, format_set_top, format_set_top_color);
  set_border(format, s.bottom, format_set_bottom, format_set_bottom_color);
  if (!s.fill.automatic()) {
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, library_color(s.fill));
  }
}

// One library format per style of the workbook, made when a cell first needs it.
class Formats {
 public:
  Formats(const fs::path& path, lxw_workbook* book, const StyleTable& styles)
      : path_(path), book_(book), styles_(styles), formats_(styles.size(), nullptr) {}

  // The format of `id`; none for the default style, which a cell has without one.
  lxw_format* of(StyleId id) { return id == kDefaultStyle ? nullptr : made(id); }
  // A format also for the default style: a blank cell without one is not written at all.
  lxw_format* made(StyleId id) {
    lxw_format*& format = formats_.at(id);
    if (!format) {
      format = workbook_add_format(book_);
      if (!format) fail(path_, "out of memory for cell formats");
      describe(format, styles_.style(id));
    }
    return format;
  }

 private:
  const fs::path& path_;
  lxw_workbook* book_;
  const StyleTable& styles_;
  std::vector<lxw_format*> formats_;  // by style id
};

// Writes one sheet row by row, as the library's streaming mode requires.
class SheetWriter {
 public:
  SheetWriter(const fs::path& path, lxw_workbook* book, const Sheet& sheet, Formats& formats)
      : path_(path), sheet_(sheet), formats_(formats) {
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
      merge_through(r);
      for (uint32_t c = 1; c <= sheet_.last_column(r); ++c) write_cell(r, c);
    }
    merge_through(kMaxRows);
  }

 private:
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

  // The text as the file must hold it. The file reads "_xHHHH_" as an escaped character,
  // so an underscore that starts such a sequence is itself escaped, as "_x005F_".
  const char* file_text(std::string_view text, uint32_t r, uint32_t c) {
    if (text.size() > kMaxTextUnits && utf16_length(text) > kMaxTextUnits)
      fail_at(r, c, fmt::format("a text of {} characters is longer than a cell holds ({})", utf16_length(text), kMaxTextUnits));
    text_.clear();
    for (size_t start = 0;;) {
      const size_t at = text.find("_x", start);
      if (at == std::string_view::npos) {
        text_.append(text.substr(start));
        return text_.c_str();
      }
      const bool escape_like = at + 7 <= text.size() && text[at + 6] == '_' &&
                               std::all_of(text.begin() + at + 2, text.begin() + at + 6,
                                           [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; });
      text_.append(text.substr(start, at - start));
      text_.append(escape_like ? "_x005F_x" : "_x");
      start = at + 2;
    }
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
  const Sheet& sheet_;
  Formats& formats_;
  lxw_worksheet* sheet_out_ = nullptr;
  std::vector<CellRange> merges_;  // by first row
  size_t next_merge_ = 0;
  std::string text_;     // the current text, as the library takes it
  std::string formula_;  // the current formula, likewise
};

}  // namespace

void write_xlsx(const std::filesystem::path& path, const Workbook& book) {
  if (book.sheet_count() == 0) fail(path, "a workbook needs at least one sheet");
  FileBeside file(path);
  LibraryBook library(file.path());
  if (!library.get()) fail(path, "can't start the workbook");
  Formats formats(path, library.get(), book.styles());
  for (size_t i = 1; i <= book.sheet_count(); ++i) SheetWriter(path, library.get(), book.sheet(i), formats).write();
  if (const lxw_error err = library.close(); err != LXW_NO_ERROR) fail(path, std::string("writing failed: ") + lxw_strerror(err));
  file.commit();
}

}  // namespace vok::workbook
