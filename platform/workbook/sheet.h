#pragma once
// One sheet of the workbook model: cells addressed by row and column from 1, merges, column
// widths, hidden columns and whole-column styles, row heights, and how it prints.
//
// Each cell holds a value, a style id of the workbook's StyleTable and its column, in 16 bytes;
// a row holds only the cells written or styled in it, in column order (a register's row of a
// few dates far apart takes a few cells, not one per column up to the last), and texts lie in
// one buffer per sheet. Neighbouring empty cells of one style are kept as one entry spanning
// them, so a framed row of seventy columns takes a handful of entries, and a frame over a long
// list costs a few entries a row. A cell that was never written reads as empty, with the style
// of its column.
//
// Styles follow the spreadsheet: writing a value keeps the cell's style; a new cell starts
// with its column's style; a whole-column or whole-sheet change restyles the cells already
// there as well as those to come.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/workbook/chart.h"
#include "platform/workbook/page_setup.h"
#include "platform/workbook/style.h"

namespace vok::workbook {

inline constexpr uint32_t kMaxRows = 1048576;   // the spreadsheet's own limits
inline constexpr uint32_t kMaxColumns = 16384;

// The cell address in letters and row number: row 10, column 28 is "AB10".
// REQUIRES: 1 <= column <= kMaxColumns.
std::string cell_address(uint32_t row, uint32_t column);

// A block of cells, both corners included, in the order the reports name them.
struct CellRange {
  uint32_t first_row = 1;
  uint32_t first_column = 1;
  uint32_t last_row = 1;
  uint32_t last_column = 1;

  static CellRange cell(uint32_t row, uint32_t column) { return {row, column, row, column}; }
  bool overlaps(const CellRange& other) const;
  // "B12:D20"; a single cell as "B12".
  std::string address() const;
  bool operator==(const CellRange&) const = default;
};

enum class CellKind : uint8_t {
  empty,
  text,            // UTF-8, never read as a formula or a number
  number,
  date,            // a day, kept as the spreadsheet's day number
  boolean,
  formula_number,  // a formula with its computed number
  formula_text,    // a formula with its computed text
};

// What a cell holds. The views last until the sheet changes.
struct CellView {
  CellKind kind = CellKind::empty;
  StyleId style = kDefaultStyle;
  double number = 0;         // number, day number, boolean as 1 or 0, or a formula's number
  std::string_view text;     // text, or a formula's text
  std::string_view formula;  // formula cells only
};

// A text cell of a row whose texts are written at once: its column, and how many of the
// row's text bytes are its own.
struct RowText {
  uint32_t column = 0;
  uint32_t length = 0;
};

// The edges and inside lines of a block, as the spreadsheet's Borders(...) name them.
enum class RangeEdge : uint8_t { left, top, bottom, right, inside_vertical, inside_horizontal };

class Sheet {
 public:
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;
  ~Sheet();

  const std::string& name() const { return name_; }

  // Values. Each throws std::out_of_range unless 1 <= row <= kMaxRows and
  // 1 <= column <= kMaxColumns (std::runtime_error, the user's words, for a row past the
  // last of a column inside the sheet: a list longer than a sheet holds), and keeps the
  // cell's style unless said otherwise.

  // A text cell whatever the text looks like ("=A1", "00123"). Malformed UTF-8 bytes become U+FFFD.
  void set_text(uint32_t row, uint32_t column, std::string_view utf8);
  // The text cells of one row at once, as set_text() for each in turn: cells[i] takes the
  // next cells[i].length bytes of `texts`. A long list's row is made in one go, its texts
  // appended to the sheet's together. Throws as set_text() does, and std::invalid_argument
  // unless the columns rise and the lengths add up to texts.size(); a cell outside the sheet
  // or such a fault is found before any cell is written.
  void set_texts(uint32_t row, std::span<const RowText> cells, std::string_view texts);
  // Text cells of a stretch of rows made away from the sheet, for take_rows().
  class MadeRows;
  // The rows of `made` as rows `first_row` on, as set_texts() for each in turn, or set_text()
  // cell by cell for a row whose columns do not rise; a row without cells is left as it is.
  // The rows' cells come in the sheet's own form and memory, which the sheet keeps: a row
  // without cells yet takes them whole. Throws as set_texts() does, before any row is
  // written. Leaves `made` empty.
  void take_rows(uint32_t first_row, MadeRows& made);
  // Room for rows up to `rows`, so that a long list's rows go in without moving those
  // before them as the sheet grows. Changes nothing else.
  void reserve_rows(uint32_t rows) { rows_.reserve(std::min(rows, kMaxRows)); }
  // Any double; the writer refuses what is not finite.
  void set_number(uint32_t row, uint32_t column, double value);
  // A calendar day from 1900-01-01 to 9999-12-31; throws std::invalid_argument for any other.
  // A cell without a number format gets "dd/mm/yyyy", as the spreadsheet does.
  void set_date(uint32_t row, uint32_t column, int year, int month, int day);
  void set_boolean(uint32_t row, uint32_t column, bool value);
  // A formula in the file's notation (English function names, "," between arguments, A1
  // references), with or without its leading "=", e.g. "=SUM(C10:C20)", together with the
  // value it computes, which the file keeps for readers that don't compute.
  void set_formula(uint32_t row, uint32_t column, std::string_view formula, double value);
  void set_formula_text(uint32_t row, uint32_t column, std::string_view formula, std::string_view value);

  // Reading. Rows and columns outside the sheet read as empty cells.

  CellView cell(uint32_t row, uint32_t column) const;
  // The last row that holds a cell or a height; 0 for an empty sheet.
  uint32_t last_row() const { return static_cast<uint32_t>(rows_.size()); }
  // The last column of `row` that holds a cell (possibly empty but styled); 0 when none.
  uint32_t last_column(uint32_t row) const;
  // The same for the whole sheet.
  uint32_t last_column() const { return widest_row_; }
  // The first column of `row`, from `column` on, whose cell holds a value or a style other
  // than its column's (the cells a writer must write); last_column(row) + 1 when none.
  uint32_t next_written_column(uint32_t row, uint32_t column) const;
  // Calls visit(column, cell) for each cell of `row` that a writer must write, as above, in
  // column order, while visit returns true. False when a visit returned false.
  template <class Visit>
  bool for_each_written(uint32_t row, Visit&& visit) const {
    if (row < 1 || row > rows_.size()) return true;
    const Row& cells_of = rows_[row - 1];
    for (const Cell& c : cells_of.cells) {
      if (c.kind != CellKind::empty) {
        if (!visit(uint32_t{c.column}, view_of(cells_of, c))) return false;
        continue;
      }
      const CellView blank{CellKind::empty, c.style};
      for (uint32_t column = c.column, end = end_of(c); column < end; ++column)
        if (c.style != column_style(column) && !visit(column, blank)) return false;
    }
    return true;
  }

  // Styles of cells. Each range op throws std::out_of_range for a range outside the sheet
  // or with a last row or column before its first; it creates the cells of the range.

  // Applies `edit` to the style of every cell of `range`.
  void edit_style(const CellRange& range, const StyleEdit& edit);
  // Gives every cell of `range` the style `id` of the workbook's table; throws
  // std::invalid_argument when the table has no such id.
  void set_style(const CellRange& range, StyleId id);
  // Draws `line` on one edge of `range`, or on every line between its columns or rows (none
  // for a block one column wide or one row high); BorderStyle::none removes the lines.
  // An outer edge is set on the cells inside the block, an inside line on both its cells.
  void set_border(const CellRange& range, RangeEdge edge, const Border& line);
  // Draws the lines of a block at once: `outline` on its four edges, `inside_vertical`
  // between its columns and, when given, `inside_horizontal` between its rows, leaving each
  // cell as set_border() edge by edge and then the inside lines would.
  void set_borders(const CellRange& range, const Border& outline, const Border& inside_vertical,
                   const std::optional<Border>& inside_horizontal);
  // Merges `range` into one cell showing its first cell's value; the other cells keep
  // theirs, hidden. A single cell is left alone. Throws std::invalid_argument when `range`
  // overlaps an earlier merge.
  void merge(const CellRange& range);
  const std::vector<CellRange>& merges() const { return merges_; }

  // Columns and rows.

  // Width of columns `first` to `last` in characters of the default font, 0 to 255.
  // Throws std::out_of_range or std::invalid_argument otherwise.
  void set_column_width(uint32_t first, uint32_t last, double characters);
  // The width set for `column`, if any.
  std::optional<double> column_width(uint32_t column) const;
  // Hides columns `first` to `last`, or shows them again; their widths stay as set.
  // Throws std::out_of_range as set_column_width does.
  void set_column_hidden(uint32_t first, uint32_t last, bool hidden);
  bool column_hidden(uint32_t column) const;
  // Applies `edit` to whole columns: their cells, now and to come (a whole-column number
  // format or alignment).
  void edit_columns(uint32_t first, uint32_t last, const StyleEdit& edit);
  // The style a new cell of `column` starts with.
  StyleId column_style(uint32_t column) const {
    if (column < 1 || column > columns_.size()) return sheet_style_;
    return columns_[column - 1].style.value_or(sheet_style_);
  }
  // The last column with a width, a style of its own or hidden; 0 when none.
  uint32_t last_set_column() const { return static_cast<uint32_t>(columns_.size()); }

  // Height of `row` in points, above 0 and at most 409; throws otherwise.
  void set_row_height(uint32_t row, double points);
  // The height set for `row`, 0 when none.
  double row_height(uint32_t row) const;

  // Applies `edit` to every cell of the sheet, now and to come: the sheet-wide font
  // (s.font_name = "Tahoma"; s.font_size = 8).
  void edit_sheet(const StyleEdit& edit);
  // The style of cells in columns without a style of their own.
  StyleId sheet_style() const { return sheet_style_; }

  // Printing.

  // How the sheet prints, replacing what was set before. Throws std::invalid_argument
  // unless its title rows are both 0 or 1 <= first <= last <= kMaxRows, and its margins
  // are finite and not negative.
  void set_page_setup(const PageSetup& setup);
  // What set_page_setup() set; none for a sheet that prints as the spreadsheet's defaults.
  const std::optional<PageSetup>& page_setup() const { return page_setup_; }

  // Charts.

  // Adds a chart over ranges of this sheet. Throws std::invalid_argument for a chart without
  // series, a range outside the sheet or with its corners crossed, or an anchor outside it.
  void add_chart(Chart chart);
  const std::vector<Chart>& charts() const { return charts_; }

 private:
  friend class Workbook;

  // A cell, or for an empty one, the run of empty cells of one style from `column` on.
  struct Cell {
    uint64_t payload = 0;  // double bits; text offset << 32 | length; formula index; an empty run's columns
    StyleId style = kDefaultStyle;
    uint16_t column = 0;  // from 1; kMaxColumns fits
    CellKind kind = CellKind::empty;
    uint8_t unused = 0;  // every byte set, so that a cell is copied in two plain moves
  };
  // The column after the last that `c` covers.
  static uint32_t end_of(const Cell& c) {
    return c.kind == CellKind::empty ? c.column + static_cast<uint32_t>(c.payload) : c.column + 1u;
  }
  struct Row {
    explicit Row(std::pmr::memory_resource* cell_memory) : cells(cell_memory) {}
    std::pmr::vector<Cell> cells;  // by column
    float height = 0;
    uint32_t texts = 0;  // where its texts lie: 0 the sheet's own, k made_texts_[k - 1]
  };
  struct Column {
    double width = -1;  // unset when negative
    std::optional<StyleId> style;
    bool hidden = false;
  };
  struct Formula {
    std::string formula;
    double number = 0;
    std::string text;
  };

  // The bytes of the sheet's own text cells, in one buffer grown in place where the system
  // can, so that a long list's texts are not copied again and again as it grows. (Rows taken
  // whole from MadeRows keep theirs in made_texts_.)
  class TextBytes {
   public:
    TextBytes() = default;
    TextBytes(const TextBytes&) = delete;
    TextBytes& operator=(const TextBytes&) = delete;
    ~TextBytes() { std::free(data_); }
    size_t size() const { return size_; }
    char* data() { return data_; }
    std::string_view view() const { return {data_, size_}; }
    // Where `bytes` begin in the buffer, if they lie in it.
    std::optional<size_t> offset_of(std::string_view bytes) const {
      const auto address = [](const char* p) { return reinterpret_cast<uintptr_t>(p); };
      if (size_ == 0 || address(bytes.data()) < address(data_) || address(bytes.data()) >= address(data_ + size_))
        return std::nullopt;
      return static_cast<size_t>(bytes.data() - data_);
    }
    // `bytes` may lie in the buffer itself (one cell's text given to another).
    void append(std::string_view bytes) {
      if (bytes.size() > capacity_ - size_) bytes = grow(size_ + bytes.size(), bytes);
      if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
    }

   private:
    // Makes room for `needed` bytes; `bytes` as it lies after that.
    std::string_view grow(size_t needed, std::string_view bytes);

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
  };

  Sheet(StyleTable& styles, std::string name) : styles_(&styles), name_(std::move(name)) {}

  Cell& writable_cell(uint32_t row, uint32_t column);
  // Gives each cell of `range` the style new_style(its style, its row, its column), making
  // the cells missing; new_style must give one style to a run of cells of one row between
  // two `cuts` (the columns, in order, where its answer may change).
  template <class NewStyle>
  void restyle(const CellRange& range, std::span<const uint32_t> cuts, NewStyle&& new_style);
  // Where restyle_row builds a row and puts it: by default in rebuilt_ and the row's own
  // memory. A thread of restyle_on_threads() gives its own scratch, and memory of its own for
  // a row that outgrows its room, setting aside the row's old cells for the sheet's thread
  // to give back; a dry rebuild only asks new_style, leaving the row as it is.
  struct Rebuild {
    std::vector<Cell>* out = nullptr;
    bool dry = false;
    std::pmr::memory_resource* fresh = nullptr;
    std::vector<std::pmr::vector<Cell>>* set_aside = nullptr;
  };
  // Rebuilds `row` with new_style(style, column) applied to its entries within columns
  // `first` to `last`, cut to those bounds and at `cuts`; with `make_missing`, the columns
  // without a cell get empty ones of their column's style (`column_styles`: the runs of that
  // style from `first` on) first.
  template <class NewStyle>
  void restyle_row(Row& row, uint32_t first, uint32_t last, bool make_missing, std::span<const uint32_t> cuts,
                   std::span<const std::pair<uint32_t, StyleId>> column_styles, NewStyle& new_style,
                   const Rebuild& rebuild = {});
  // The runs of the column styles over `range`, for the cells a restyle makes.
  std::vector<std::pair<uint32_t, StyleId>> column_style_runs(const CellRange& range) const;
  // restyle() for a tall block, its rows shared among threads: new_style(from, kind) gives the
  // style of a cell of style `from` whose kind(row, column) is `kind`. It is asked once per
  // distinct pair, on this thread, in the order restyle() would ask it, so that the styles
  // it makes get the numbers they would get there.
  template <class Kind, class NewStyle>
  void restyle_on_threads(const CellRange& range, std::span<const uint32_t> cuts, Kind&& kind, NewStyle&& new_style);
  Row& writable_row(uint32_t row);
  // Makes rows up to `row`.
  void add_rows(uint32_t row);
  // The cell of `column` in `row`, if it has one (an empty run for an empty cell).
  const Cell* find_cell(uint32_t row, uint32_t column) const;
  CellView view_of(const Row& row, const Cell& c) const;
  Cell blank_cell(uint32_t column) const { return Cell{1, column_style(column), static_cast<uint16_t>(column), CellKind::empty}; }
  void store_text(Cell& cell, std::string_view utf8);
  Formula& store_formula(Cell& cell, CellKind kind, std::string_view formula);
  std::string_view text_of(const Row& row, uint64_t payload) const;
  // Moves the texts of a row taken whole from MadeRows into the sheet's own, before a text is
  // written into the row: `bytes`, which may lie in the sheet's own buffer, as they lie then.
  std::string_view own_texts(Row& row, std::string_view bytes);
  static std::string_view text_in(std::string_view texts, uint64_t payload);

  StyleTable* styles_;
  std::string name_;
  // The rows' cells, in pools given back whole with the sheet rather than row by row.
  class CellMemory final : public std::pmr::memory_resource {
   public:
    // From now on, blocks given back stay in the pools until they go.
    void keep_blocks() { keeping_ = true; }

   private:
    void* do_allocate(size_t bytes, size_t alignment) override { return pools_.allocate(bytes, alignment); }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override {
      if (!keeping_) pools_.deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::unsynchronized_pool_resource pools_;
    bool keeping_ = false;
  };
  CellMemory cell_memory_;
  // The memory of rows taken whole from MadeRows, kept for as long as their cells, and
  // their texts, which they keep where they were made.
  std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> made_memory_;
  std::vector<std::string> made_texts_;
  std::vector<Row> rows_;
  std::vector<Column> columns_;
  std::vector<CellRange> merges_;
  TextBytes texts_;
  std::vector<Formula> formulas_;
  StyleId sheet_style_ = kDefaultStyle;
  std::optional<PageSetup> page_setup_;
  std::vector<Chart> charts_;
  std::vector<Cell> rebuilt_;        // the row being rebuilt by restyle_row, kept for its room
  uint32_t widest_row_ = 0;          // the last column any row reaches
  std::pair<StyleId, StyleId> dated_style_{~StyleId{0}, 0};  // the last style a date changed, and to what
};

// The text cells of a stretch of rows, made on a thread other than the sheet's: each row's
// cells are laid out as the sheet keeps them, in memory of their own, which the sheet takes
// with their texts, so that taking them costs the sheet's thread little more than giving
// the cells their columns' styles, and once it has taken a stretch, not even that. Nothing
// here touches a sheet until take_rows().
class Sheet::MadeRows {
 public:
  MadeRows() = default;
  MadeRows(const MadeRows&) = delete;
  MadeRows& operator=(const MadeRows&) = delete;

  void clear();
  // The next text cell of the row being made. Malformed UTF-8 bytes become U+FFFD, as
  // set_text() makes them.
  void add(uint32_t column, std::string_view utf8);
  void end_row();
  // Rows ended so far.
  uint32_t rows() const { return static_cast<uint32_t>(rows_.size()); }

 private:
  friend class Sheet;

  std::unique_ptr<std::pmr::monotonic_buffer_resource> memory_;
  std::vector<Row> rows_;           // cells' text offsets count from texts_'s start
  std::vector<uint8_t> falls_;      // by row: 1 when its columns do not rise
  std::vector<Cell> row_;           // the row being made
  std::string texts_;
  size_t texts_room_ = 0;           // what texts_ held before a sheet took it
  // The column styles, from column 1, of the sheet that took the last stretch: a stretch's
  // cells start with them, so that the next sheet like it need not restyle them.
  std::vector<StyleId> styles_;
  std::string repaired_;
  uint32_t filled_ = 0;             // rows up to the last with a cell
  uint32_t widest_ = 0;
  bool row_falls_ = false;
  // The first cell outside the sheet's columns: its row (from 0) and column.
  std::optional<std::pair<uint32_t, uint32_t>> outside_;
};

}  // namespace vok::workbook
