/*
 * Stores a sheet as rows of entries in rising columns, where neighbouring empty cells of one style
 * share an entry and a cell without one reads as empty in its column's style. Setters reach their
 * cell through writable_cell(), which splits such a run; changes of style over a block rebuild its
 * rows through restyle_row(). Texts lie end to end in a buffer, and a cell holds only an offset
 * and a length. Rows prepared in a MadeRows move in through take_rows() with a buffer of their
 * own, which own_texts() copies into the sheet's before such a row gets a new text.
 */
#include "platform/workbook/sheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/workbook/utf8_text.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::workbook {
namespace {

constexpr double kMaxColumnWidth = 255;
constexpr double kMaxRowHeight = 409;
constexpr const char* kDateFormat = "dd/mm/yyyy";

// A row past the last is what a list longer than a sheet asks for: the user's data, not a
// fault of the program, told as such.
void check_cell(std::string_view sheet, uint32_t row, uint32_t column) {
  // Only a row too far down with a valid column counts as a list that is too long; a wrong column,
  // or row 0, falls through to the out_of_range below.
  if (row > kMaxRows && column >= 1 && column <= kMaxColumns)
    throw std::runtime_error(fmt::format("hoja {}: no hay fila {}: la lista tiene más filas de las que caben en una hoja ({})",
                                         sheet, row, kMaxRows));
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
    throw std::out_of_range(fmt::format(
        "sheet {}: no cell at row {}, column {}: a sheet has rows 1 to {} and columns 1 to {}", sheet, row, column,
        kMaxRows, kMaxColumns));
}

void check_range(std::string_view sheet, const CellRange& range) {
  check_cell(sheet, range.first_row, range.first_column);
  check_cell(sheet, range.last_row, range.last_column);
  if (range.last_row < range.first_row || range.last_column < range.first_column)
    throw std::out_of_range(fmt::format("sheet {}: the cell range from {} to {} ends before it begins", sheet,
                                        cell_address(range.first_row, range.first_column),
                                        cell_address(range.last_row, range.last_column)));
}

void check_columns(std::string_view sheet, uint32_t first, uint32_t last) {
  // Row 1 is always valid, so only the columns can fail here.
  check_range(sheet, CellRange{1, first, 1, last});
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
int64_t days_from_civil(int year, int month, int day) {
  // The year is counted from March, which puts the leap day at its end. 1970-01-01 gives y 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

bool is_calendar_day(int year, int month, int day) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes kDays below.
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The spreadsheet's day number: days since 1899-12-30, less one before March 1900, since
// the spreadsheet counts a 29 February 1900 that never was.
double day_number(int year, int month, int day) {
  // 1900-01-01 lies 2 days after the base and becomes 1; 1900-02-28 lies 60 after and becomes 59;
  // 1900-03-01 stays 61. No real day gets 60.
  const int64_t n = days_from_civil(year, month, day) - days_from_civil(1899, 12, 30);
  return static_cast<double>(n < 61 ? n - 1 : n);
}

// Edits each distinct style of a block once.
class StyleMapper {
 public:
  StyleMapper(StyleTable& styles, const StyleEdit& edit) : styles_(styles), edit_(edit) {}
  StyleId operator()(StyleId from) {
    // The edit runs once for each distinct style, and later cells of that style get the id found
    // the first time. The table and the edit are held by reference, so a mapper must not outlive
    // the call that made it.
    for (const auto& [old_id, new_id] : seen_)
      if (old_id == from) return new_id;
    const StyleId to = styles_.edited(from, edit_);
    seen_.emplace_back(from, to);
    return to;
  }

 private:
  StyleTable& styles_;
  const StyleEdit& edit_;
  std::vector<std::pair<StyleId, StyleId>> seen_;  // a block holds few distinct styles
};

}  // namespace

std::string cell_address(uint32_t row, uint32_t column) {
  std::string letters;
  // The letters count in base 26 without a zero, hence the c - 1. Column 28 gives B, then c = 27 /
  // 26 = 1 gives A: "AB". Column 26 gives Z and stops.
  for (uint32_t c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

bool CellRange::overlaps(const CellRange& other) const {
  return first_row <= other.last_row && other.first_row <= last_row && first_column <= other.last_column &&
         other.first_column <= last_column;
}

std::string CellRange::address() const {
  const std::string first = cell_address(first_row, first_column);
  if (first_row == last_row && first_column == last_column) return first;
  return first + ":" + cell_address(last_row, last_column);
}

namespace {

// The first entry of `cells` that covers `column` or lies after it: the one after the last
// that begins at or before it, unless that one reaches it.
template <class Cells>
auto at_or_after(Cells& cells, uint32_t column) {
  auto at = std::upper_bound(cells.begin(), cells.end(), column,
                             [](uint32_t c, const auto& cell) { return c < cell.column; });
  if (at != cells.begin()) {
    const auto& before = *(at - 1);
    // For column 5, a run that begins at 3 with payload 4 reaches up to 6 (3 + 4 > 5), so the
    // search steps back to it; with payload 2 it ends at 4 and the entry after it is the answer.
    if (before.column == column || (before.kind == CellKind::empty && before.column + before.payload > column)) --at;
  }
  return at;
}

}  // namespace

std::string_view Sheet::TextBytes::grow(size_t needed, std::string_view bytes) {
  // `bytes` may point into this very buffer. Its offset is taken before realloc() can move the
  // block, and the view returned is rebuilt from it.
  const std::optional<size_t> at = offset_of(bytes);
  const size_t capacity = std::max({needed, 2 * capacity_, size_t{4096}});
  // Large blocks are mapped pages, which realloc() moves without copying them.
  void* grown = std::realloc(data_, capacity);
  // A failed realloc() leaves the old block as it was, so data_ and capacity_ are changed only
  // after this check.
  if (!grown) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return at ? std::string_view(data_ + *at, bytes.size()) : bytes;
}

// A long list's rows need not give their cells back one by one: the pools go whole.
Sheet::~Sheet() { cell_memory_.keep_blocks(); }

void Sheet::add_rows(uint32_t row) {
  while (rows_.size() < row) rows_.emplace_back(&cell_memory_);
}

Sheet::Row& Sheet::writable_row(uint32_t row) {
  add_rows(row);
  std::pmr::vector<Cell>& cells = rows_[row - 1].cells;
  // A row mostly holds as many cells as the one above it: room for them at once saves regrowing.
  if (cells.empty() && row > 1) cells.reserve(rows_[row - 2].cells.size());
  return rows_[row - 1];
}

Sheet::Cell& Sheet::writable_cell(uint32_t row, uint32_t column) {
  // Checked before writable_row(), so an address outside the sheet adds no rows.
  check_cell(name_, row, column);
  std::pmr::vector<Cell>& cells = writable_row(row).cells;
  if (cells.empty() || end_of(cells.back()) <= column) {  // the usual case: rows are written left to right
    // Columns skipped between the last entry and this one get no entry of their own; cell()
    // answers for them with the column's style.
    cells.push_back(blank_cell(column));
    widest_row_ = std::max(widest_row_, column);
    return cells.back();
  }
  // The last entry reaches past `column` here, so `at` is never the end of the row.
  const auto at = at_or_after(cells, column);
  if (at->column > column) return *cells.insert(at, blank_cell(column));
  if (at->kind != CellKind::empty || at->payload == 1) return *at;
  // The cell lies in a run of empty cells: it becomes a cell of its own between the run's two parts.
  const size_t index = static_cast<size_t>(at - cells.begin());
  // A run over columns 3 to 7 written at 5 becomes a run of 2 at column 3, the cell at 5 and a run
  // of 2 at column 6 (8 - 5 - 1). Written at 3, the cell takes the run's own entry and a run of 4
  // follows from column 4.
  const uint32_t end = end_of(*at);
  Cell single = *at, after = *at;
  single.column = static_cast<uint16_t>(column);
  single.payload = 1;
  after.column = static_cast<uint16_t>(column + 1);
  after.payload = end - column - 1;
  if (at->column == column) {
    *at = single;
    // The insertion may move the entries, which is why the cell is found again by its index.
    cells.insert(at + 1, after);
    return cells[index];
  }
  at->payload = column - at->column;
  // The cell was the run's last column, so there is no part after it; a run of length 0 must not
  // be stored.
  if (after.payload == 0) return *cells.insert(at + 1, single);
  return *cells.insert(at + 1, {single, after});
}

// Rebuilds one row with new_style(style, column) applied to columns `first` to `last`, and
// everything outside them kept. new_style is asked once for each piece, with the piece's first
// column, and its answer holds for the whole piece. Where the answer depends on the column, `cuts`
// must therefore name, in rising order, the columns where it changes. When make_missing is set,
// column_styles must cover the block from `first` on.
template <class NewStyle>
void Sheet::restyle_row(Row& row, uint32_t first, uint32_t last, bool make_missing, std::span<const uint32_t> cuts,
                        std::span<const std::pair<uint32_t, StyleId>> column_styles, NewStyle& new_style,
                        const Rebuild& rebuild) {
  std::pmr::vector<Cell>& old = row.cells;
  std::vector<Cell>& out = rebuild.out ? *rebuild.out : rebuilt_;
  out.clear();
  // Empty runs of one style that meet become one. A dry rebuild keeps none of the pieces it
  // restyles.
  const auto put = [&out, dry = rebuild.dry](const Cell& c) {
    if (dry) return;
    if (c.kind == CellKind::empty && !out.empty() && out.back().kind == CellKind::empty &&
        out.back().style == c.style && end_of(out.back()) == c.column)
      out.back().payload += c.payload;
    else
      out.push_back(c);
  };
  const size_t n = old.size();
  size_t i = 0;
  for (; i < n && end_of(old[i]) <= first; ++i) out.push_back(old[i]);
  if (i < n && old[i].column < first) {  // a run that begins before the block: its part before stays
    Cell head = old[i];
    // `i` stays on this run, so the loop below restyles the part of it inside the block.
    head.payload = first - head.column;
    out.push_back(head);
  }
  size_t cut_at = 0, styles_at = 0;
  // The column after the last that a piece beginning at `c` may cover.
  const auto piece_end = [&](uint32_t c, uint32_t end) {
    while (cut_at < cuts.size() && cuts[cut_at] <= c) ++cut_at;
    // With cuts {4, 10}, a run over columns 3 to 10 falls into 3, 4 to 9, and 10. cut_at only
    // moves forward, which works because the pieces are taken from left to right.
    return cut_at < cuts.size() ? std::min(end, cuts[cut_at]) : end;
  };
  for (uint32_t c = first; c <= last;) {
    if (i < n && old[i].column <= c) {
      Cell piece = old[i];
      const uint32_t end = end_of(old[i]);
      if (piece.kind == CellKind::empty) {
        piece.column = static_cast<uint16_t>(c);
        // A piece ends at the run's end, the block's end or the next cut, whichever comes first.
        // The entry is left behind only once `c` has passed its end, so a long run is visited
        // several times.
        piece.payload = piece_end(c, std::min(end, last + 1)) - c;
      }
      piece.style = new_style(piece.style, c);
      put(piece);
      c = end_of(piece);
      if (c >= end) ++i;
      continue;
    }
    const uint32_t gap_end = i < n ? std::min<uint32_t>(old[i].column, last + 1) : last + 1;
    // When missing cells are not made, the gap stays without entries and goes on following its
    // column's style.
    if (make_missing) {
      while (c < gap_end) {
        while (styles_at + 1 < column_styles.size() && column_styles[styles_at + 1].first <= c) ++styles_at;
        uint32_t to = piece_end(c, gap_end);
        // A made run holds one style, so it must also stop where the columns' own style changes.
        if (styles_at + 1 < column_styles.size()) to = std::min(to, column_styles[styles_at + 1].first);
        put(Cell{to - c, new_style(column_styles[styles_at].second, c), static_cast<uint16_t>(c), CellKind::empty});
        c = to;
      }
    }
    c = gap_end;
  }
  if (i < n && old[i].column <= last) {  // a run that goes on after the block: its part after stays
    Cell rest = old[i];
    rest.payload = end_of(old[i]) - (last + 1);
    rest.column = static_cast<uint16_t>(last + 1);
    put(rest);
    ++i;
  }
  // Only the first entry after the block can join a run the block ends with; those after it were
  // already apart from one another and are copied as they are.
  if (i < n) put(old[i++]);
  for (; i < n; ++i) out.push_back(old[i]);
  // A dry rebuild exists for its calls of new_style; the row is left untouched.
  if (rebuild.dry) return;
  // With room for a few cells more: a framed row mostly gets its values after its frame.
  if (old.capacity() < out.size() && rebuild.fresh) {
    std::pmr::vector<Cell> cells(rebuild.fresh);
    cells.reserve(out.size() + 4);
    cells.assign(out.begin(), out.end());
    // Only the sheet's pools are its thread's to give back to; made rows' memory gives
    // nothing back.
    if (old.get_allocator().resource() == &cell_memory_) rebuild.set_aside->push_back(std::move(old));
    // Assigning to a pmr vector keeps its old memory resource. The vector is destroyed and built
    // again in place so that the row takes over the new resource together with its cells.
    std::destroy_at(&row.cells);
    std::construct_at(&row.cells, std::move(cells));
    return;
  }
  if (old.capacity() < out.size()) old.reserve(out.size() + 4);
  old.assign(out.begin(), out.end());
}

const Sheet::Cell* Sheet::find_cell(uint32_t row, uint32_t column) const {
  if (row < 1 || row > rows_.size()) return nullptr;
  const std::pmr::vector<Cell>& cells = rows_[row - 1].cells;
  const auto at = at_or_after(cells, column);
  // An entry that begins after `column` does not cover it. A cell inside an empty run is answered
  // with the run's entry, whose column may be smaller.
  return at != cells.end() && at->column <= column ? &*at : nullptr;
}

std::string_view Sheet::text_in(std::string_view texts, uint64_t payload) {
  // The high 32 bits are the offset and the low 32 the length: 10 << 32 | 3 is the three bytes
  // from offset 10.
  return texts.substr(payload >> 32, payload & 0xFFFFFFFFu);
}

std::string_view Sheet::text_of(const Row& row, uint64_t payload) const {
  // 0 stands for the sheet's own buffer, so made buffers are numbered from 1.
  return text_in(row.texts == 0 ? texts_.view() : std::string_view(made_texts_[row.texts - 1]), payload);
}

std::string_view Sheet::own_texts(Row& row, std::string_view bytes) {
  if (row.texts == 0) return bytes;
  const std::string_view texts(made_texts_[row.texts - 1]);
  uint64_t total = 0;
  for (const Cell& c : row.cells)
    if (c.kind == CellKind::text) total += static_cast<uint32_t>(c.payload);
  // Checked for the whole row before a cell changes: half-moved offsets would point into two
  // different buffers.
  if (texts_.size() + total > std::numeric_limits<uint32_t>::max())
    throw std::length_error("sheet " + name_ + " holds more text than 4 GiB");
  // `bytes` may lie in texts_, which the appends below can move; it is handed back as a view at
  // the same offset.
  const std::optional<size_t> at = texts_.offset_of(bytes);
  for (Cell& c : row.cells) {
    if (c.kind != CellKind::text) continue;
    const std::string_view text = text_in(texts, c.payload);
    c.payload = static_cast<uint64_t>(texts_.size()) << 32 | text.size();
    texts_.append(text);
  }
  row.texts = 0;
  return at ? texts_.view().substr(*at, bytes.size()) : bytes;
}

void Sheet::store_text(Cell& cell, std::string_view utf8) {
  std::string repaired;
  if (!is_valid_utf8(utf8)) {
    repaired = repaired_utf8(utf8);
    utf8 = repaired;
  }
  uint64_t offset;
  // Offsets are taken to lie in texts_, so a row with a made buffer must pass through own_texts()
  // first, as set_text() does. Replacing six bytes by three keeps the offset, and the three left
  // over stay unused in the buffer.
  if (cell.kind == CellKind::text && (cell.payload & 0xFFFFFFFFu) >= utf8.size()) {
    offset = cell.payload >> 32;  // a text no longer than the one it replaces takes its place
    // The new text may itself be part of texts_ and overlap its target, which memcpy() would not
    // allow.
    std::memmove(texts_.data() + offset, utf8.data(), utf8.size());
  } else {
    if (texts_.size() + utf8.size() > std::numeric_limits<uint32_t>::max())
      throw std::length_error("sheet " + name_ + " holds more text than 4 GiB");
    offset = texts_.size();
    texts_.append(utf8);
  }
  cell.payload = offset << 32 | utf8.size();
  cell.kind = CellKind::text;
}

Sheet::Formula& Sheet::store_formula(Cell& cell, CellKind kind, std::string_view formula) {
  // A cell that already holds a formula keeps its slot in formulas_, even when its value changes
  // between number and text. Any other cell gets a new slot, whose index replaces its payload.
  if (cell.kind != CellKind::formula_number && cell.kind != CellKind::formula_text) {
    cell.payload = formulas_.size();
    formulas_.emplace_back();
  }
  cell.kind = kind;
  Formula& f = formulas_[cell.payload];
  f.formula = repaired_utf8(formula);
  return f;
}

void Sheet::set_text(uint32_t row, uint32_t column, std::string_view utf8) {
  Cell& cell = writable_cell(row, column);
  store_text(cell, own_texts(rows_[row - 1], utf8));
}

void Sheet::set_texts(uint32_t row, std::span<const RowText> cells, std::string_view texts) {
  uint64_t total = 0;
  uint32_t before = 0;
  // Rising columns within the sheet's bounds need their first and last checked only.
  const bool inside = !cells.empty() && row >= 1 && row <= kMaxRows && cells.front().column >= 1 &&
                      cells.back().column <= kMaxColumns;
  for (const RowText& t : cells) {
    if (!inside) check_cell(name_, row, t.column);
    // Strictly rising columns also rule out a column given twice. All the checks of columns and
    // lengths come before the row is added or changed.
    if (t.column <= before)
      throw std::invalid_argument(fmt::format("sheet {}: the texts of row {} are not in rising columns", name_, row));
    before = t.column;
    total += t.length;
  }
  if (total != texts.size())
    throw std::invalid_argument(
        fmt::format("sheet {}: the texts of row {} hold {} bytes, not the {} their cells take", name_, row, texts.size(), total));
  if (cells.empty()) return;
  add_rows(row);
  texts = own_texts(rows_[row - 1], texts);
  if (!is_ascii(texts)) {
    // A text with malformed bytes is repaired on its own, as set_text does it. Valid bytes
    // cut where no character goes on are valid texts.
    size_t at = 0;
    bool valid = is_valid_utf8(texts);
    for (const RowText& t : cells) {
      // Valid bytes can still be cut inside a character: "é" is C3 A9, and a text that begins at
      // A9 (10xxxxxx) makes the row take the slow way. An empty last text begins at the end, where
      // there is no byte to look at.
      valid = valid && (at == texts.size() || (static_cast<unsigned char>(texts[at]) & 0xC0) != 0x80);
      at += t.length;
    }
    if (!valid) {
      // Apart from the sheet's buffer, which each text written may move.
      const std::string apart(texts);
      at = 0;
      for (const RowText& t : cells) {
        set_text(row, t.column, std::string_view(apart).substr(at, t.length));
        at += t.length;
      }
      return;
    }
  }
  if (texts_.size() + texts.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("sheet " + name_ + " holds more text than 4 GiB");
  uint64_t offset = texts_.size();
  // The row's texts go in with one append; text_cell() then walks the offset on by each length, so
  // it must be called once for each text, in order.
  texts_.append(texts);
  const auto text_cell = [&offset](const RowText& t, StyleId style) {
    const Cell c{offset << 32 | t.length, style, static_cast<uint16_t>(t.column), CellKind::text};
    offset += t.length;
    return c;
  };
  std::pmr::vector<Cell>& old = rows_[row - 1].cells;
  widest_row_ = std::max(widest_row_, cells.back().column);
  if (old.empty() || end_of(old.back()) <= cells.front().column) {  // the usual case: a new row, or cells after its last
    old.reserve(old.size() + cells.size());
    for (const RowText& t : cells) old.push_back(text_cell(t, column_style(t.column)));
    return;
  }
  // Over cells already there (a frame's runs), the row is rebuilt once: a text takes the style
  // of the cell it lands on, splitting an empty run around it.
  std::vector<Cell>& out = rebuilt_;
  out.clear();
  size_t next = 0;
  std::optional<Cell> cur;
  // `cur` is a copy, so a run can be shortened from its front without touching the old row.
  const auto take = [&] { cur = next < old.size() ? std::optional<Cell>(old[next++]) : std::nullopt; };
  take();
  for (const RowText& t : cells) {
    const uint32_t column = t.column;
    for (; cur && end_of(*cur) <= column; take()) out.push_back(*cur);
    if (!cur || cur->column > column) {
      out.push_back(text_cell(t, column_style(column)));
      continue;
    }
    if (cur->kind != CellKind::empty) {
      out.push_back(text_cell(t, cur->style));
      take();
      continue;
    }
    // With a run over 3 to 7 and texts at 4 and 6, the first text leaves a run of 1 at column 3
    // and shortens `cur` to 5 to 7; the second leaves a run of 1 at 5 and shortens it to column 7,
    // which is copied after the loop.
    const uint32_t end = end_of(*cur);
    if (cur->column < column) out.push_back(Cell{column - cur->column, cur->style, cur->column, CellKind::empty});
    out.push_back(text_cell(t, cur->style));
    if (end > column + 1) {
      cur->column = static_cast<uint16_t>(column + 1);
      cur->payload = end - column - 1;
    } else {
      take();
    }
  }
  for (; cur; take()) out.push_back(*cur);
  old.assign(out.begin(), out.end());
}

void Sheet::MadeRows::clear() {
  // styles_ and memory_ stay: take_rows() brings the styles up to date, and memory_ is handed to
  // the sheet only when rows were moved there.
  rows_.clear();
  falls_.clear();
  row_.clear();
  texts_.clear();
  // A stretch mostly needs the room of the one before, which a sheet may have taken.
  if (texts_.capacity() < texts_room_) texts_.reserve(texts_room_);
  filled_ = widest_ = 0;
  row_falls_ = false;
  outside_.reset();
}

void Sheet::MadeRows::add(uint32_t column, std::string_view utf8) {
  if (!is_valid_utf8(utf8)) {
    // Kept in a member because `utf8` goes on pointing at it until the append below.
    repaired_ = repaired_utf8(utf8);
    utf8 = repaired_;
  }
  if (column < 1 || column > kMaxColumns) {
    // The sheet's name and first row are not known here, so the first bad column is remembered
    // with its row and take_rows() throws for it. Column 1 merely stands in until then.
    if (!outside_) outside_.emplace(rows(), column);
    column = 1;
  }
  // A column equal to the last one counts as falling too. Such a row is written cell by cell
  // later, and the last text for a column wins.
  if (!row_.empty() && row_.back().column >= column) row_falls_ = true;
  widest_ = std::max(widest_, column);
  row_.push_back(Cell{static_cast<uint64_t>(texts_.size()) << 32 | utf8.size(),
                      column <= styles_.size() ? styles_[column - 1] : kDefaultStyle, static_cast<uint16_t>(column),
                      CellKind::text});
  texts_.append(utf8);
}

void Sheet::MadeRows::end_row() {
  // Room for a stretch's cells mostly at once; the sheet keeps the whole of it.
  if (!memory_) memory_ = std::make_unique<std::pmr::monotonic_buffer_resource>(size_t{1} << 20);
  Row& r = rows_.emplace_back(memory_.get());
  r.cells.assign(row_.begin(), row_.end());
  falls_.push_back(row_falls_ ? 1 : 0);
  // Counts up to the last row with cells: five rows ended with the last two empty leave 3, and
  // take_rows() ignores the rest.
  if (!row_.empty()) filled_ = rows();
  row_.clear();
  row_falls_ = false;
}

void Sheet::take_rows(uint32_t first_row, MadeRows& made) {
  const uint32_t rows = made.filled_;
  if (rows > 0) {
    // A stretch with a bad column, or one that runs past the sheet's last row, is refused before
    // any of its rows is written.
    if (made.outside_) check_cell(name_, first_row + made.outside_->first, made.outside_->second);
    for (uint32_t r = 0; r < rows; ++r)
      if (!made.rows_[r].cells.empty()) {
        check_cell(name_, first_row + r, 1);
        break;
      }
    check_cell(name_, first_row + rows - 1, 1);
    if (texts_.size() + made.texts_.size() > std::numeric_limits<uint32_t>::max())
      throw std::length_error("sheet " + name_ + " holds more text than 4 GiB");
  }
  std::string_view texts(made.texts_);
  std::vector<RowText> row_texts;
  // A row the sheet already has is written as set_texts() or set_text() writes it.
  const auto write_over = [&](uint32_t row, const Row& m, bool falls) {
    if (m.cells.empty()) return;
    // add() appends the texts in the order of the cells, so a row's texts are one unbroken slice
    // that begins at its first cell's offset.
    const uint64_t at = m.cells.front().payload >> 32;
    if (falls) {
      for (const Cell& c : m.cells) set_text(row, c.column, text_in(texts, c.payload));
      return;
    }
    row_texts.clear();
    uint64_t end = at;
    for (const Cell& c : m.cells) row_texts.push_back({c.column, static_cast<uint32_t>(c.payload)}), end += static_cast<uint32_t>(c.payload);
    set_texts(row, row_texts, texts.substr(at, end - at));
  };
  uint32_t r = 0;
  // In a sheet of 10 rows, a stretch from row 9 has its first two rows written over rows 9 and 10;
  // the loops below take the rest from r = 2.
  for (; r < rows && first_row + r <= rows_.size(); ++r) write_over(first_row + r, made.rows_[r], made.falls_[r] != 0);
  if (r < rows) {
    // The rows from r on keep their texts where they were made, and their offsets with them.
    uint32_t segment = 0;
    if (!made.texts_.empty()) {
      // The capacity is noted before the buffer moves away, so that clear() can reserve as much
      // for the next stretch.
      made.texts_room_ = made.texts_.capacity();
      made_texts_.push_back(std::move(made.texts_));
      segment = static_cast<uint32_t>(made_texts_.size());
      texts = made_texts_.back();
    }
    // Cells made with this sheet's column styles keep them.
    bool styled = made.widest_ <= made.styles_.size();
    // One comparison per column here saves a pass over every cell; if a style differs, or a cell
    // lies beyond the known styles, each moved cell is given its column's style below.
    for (uint32_t c = 1; styled && c <= made.styles_.size(); ++c) styled = made.styles_[c - 1] == column_style(c);
    // Fills the gap up to the stretch, so that each push_back() lands on its own row: with 3 rows
    // and a stretch from row 6, rows 4 and 5 are added without cells.
    add_rows(first_row + r - 1);
    for (; r < rows; ++r) {
      Row& m = made.rows_[r];
      if (made.falls_[r] != 0) {
        // Cells out of order can't be moved in, as lookups search a row by rising column. The row
        // starts empty, and its texts are copied into the sheet's own buffer.
        rows_.emplace_back(&cell_memory_);
        write_over(first_row + r, m, true);
        continue;
      }
      if (!styled)
        for (Cell& c : m.cells) c.style = column_style(c.column);
      m.texts = segment;
      rows_.push_back(std::move(m));
    }
    widest_row_ = std::max(widest_row_, made.widest_);
    // The moved rows' cells lie in this memory, so the sheet must keep it as long as the rows. Its
    // address does not change with the move.
    made_memory_.push_back(std::move(made.memory_));
    // Gives the next stretch the sheet's present column styles, so that its cells mostly need no
    // correction.
    made.styles_.resize(std::max(widest_row_, last_set_column()));
    for (uint32_t c = 1; c <= made.styles_.size(); ++c) made.styles_[c - 1] = column_style(c);
  }
  made.clear();
}

void Sheet::set_number(uint32_t row, uint32_t column, double value) {
  Cell& cell = writable_cell(row, column);
  // The number is kept as its bits, and the cell keeps the style it had.
  cell.payload = std::bit_cast<uint64_t>(value);
  cell.kind = CellKind::number;
}

void Sheet::set_date(uint32_t row, uint32_t column, int year, int month, int day) {
  // Checked before writable_cell(), so a refused date leaves the sheet unchanged.
  if (year < 1900 || year > 9999 || !is_calendar_day(year, month, day))
    throw std::invalid_argument(fmt::format("{:04}-{:02}-{:02} no es una fecha que la hoja de cálculo pueda guardar", year, month, day));
  Cell& cell = writable_cell(row, column);
  cell.payload = std::bit_cast<uint64_t>(day_number(year, month, day));
  cell.kind = CellKind::date;
  // The last pair of styles is remembered because dates tend to come in one column. If style 4 has
  // no number format and its dated form is 9, the next cell of style 4 takes 9 directly. A style
  // that has a number format is kept as it is.
  if (cell.style != dated_style_.first) {
    StyleId to = cell.style;
    if (styles_->style(cell.style).number_format.empty())
      to = styles_->edited(cell.style, [](Style& s) { s.number_format = kDateFormat; });
    dated_style_ = {cell.style, to};
  }
  cell.style = dated_style_.second;
}

void Sheet::set_boolean(uint32_t row, uint32_t column, bool value) {
  Cell& cell = writable_cell(row, column);
  // Stored as the bits of 1.0 or 0.0, so view_of() reads it back the way it reads a number.
  cell.payload = std::bit_cast<uint64_t>(value ? 1.0 : 0.0);
  cell.kind = CellKind::boolean;
}

void Sheet::set_formula(uint32_t row, uint32_t column, std::string_view formula, double value) {
  Formula& f = store_formula(writable_cell(row, column), CellKind::formula_number, formula);
  f.number = value;
  f.text.clear();
}

void Sheet::set_formula_text(uint32_t row, uint32_t column, std::string_view formula, std::string_view value) {
  Formula& f = store_formula(writable_cell(row, column), CellKind::formula_text, formula);
  f.number = 0;
  f.text = repaired_utf8(value);
}

CellView Sheet::cell(uint32_t row, uint32_t column) const {
  const Cell* found = find_cell(row, column);
  if (!found) return CellView{CellKind::empty, column_style(column)};
  return view_of(rows_[row - 1], *found);
}

CellView Sheet::view_of(const Row& row, const Cell& c) const {
  CellView view{c.kind, c.style};
  switch (c.kind) {
    case CellKind::empty:
      break;
    case CellKind::text:
      view.text = text_of(row, c.payload);
      break;
    case CellKind::number:
    case CellKind::date:
    case CellKind::boolean:
      view.number = std::bit_cast<double>(c.payload);
      break;
    case CellKind::formula_number:
    case CellKind::formula_text: {
      const Formula& f = formulas_[c.payload];
      view.formula = f.formula;
      view.number = f.number;
      view.text = f.text;
      break;
    }
  }
  return view;
}

uint32_t Sheet::last_column(uint32_t row) const {
  // An empty run counts as well: a row that holds only a frame ends at the frame's last column.
  return row >= 1 && row <= rows_.size() && !rows_[row - 1].cells.empty() ? end_of(rows_[row - 1].cells.back()) - 1 : 0;
}

uint32_t Sheet::next_written_column(uint32_t row, uint32_t column) const {
  // A row that is not there answers as one without cells does: last_column() + 1, which is 1.
  if (row < 1 || row > rows_.size()) return 1;
  const std::pmr::vector<Cell>& cells = rows_[row - 1].cells;
  for (auto at = at_or_after(cells, column); at != cells.end(); ++at) {
    const uint32_t from = std::max<uint32_t>(at->column, column);
    if (at->kind != CellKind::empty) return from;
    // An empty cell counts as written only where its style differs from its column's. For a run
    // over 2 to 6 in style 5, with columns 2 and 3 in style 5 and column 4 not, a search from 2
    // gives 4.
    for (uint32_t c = from, end = end_of(*at); c < end; ++c)
      if (at->style != column_style(c)) return c;
  }
  // One past the row's last entry means nothing was found; this may be less than `column` when the
  // search began further right.
  return last_column(row) + 1;
}

std::vector<std::pair<uint32_t, StyleId>> Sheet::column_style_runs(const CellRange& range) const {
  std::vector<std::pair<uint32_t, StyleId>> column_styles;
  for (uint32_t c = range.first_column; c <= range.last_column; ++c) {
    const StyleId style = column_style(c);
    if (column_styles.empty() || column_styles.back().second != style) column_styles.emplace_back(c, style);
    // With two columns set, both in style 3, over a sheet style of 0, columns 1 to 1000 give (1,
    // 3) and (3, 0), and the loop ends at column 3.
    if (c > columns_.size()) break;  // this column and those after take the sheet's style
  }
  return column_styles;
}

template <class NewStyle>
void Sheet::restyle(const CellRange& range, std::span<const uint32_t> cuts, NewStyle&& new_style) {
  check_range(name_, range);
  const std::vector<std::pair<uint32_t, StyleId>> column_styles = column_style_runs(range);
  add_rows(range.last_row);
  for (uint32_t r = range.first_row; r <= range.last_row; ++r) {
    // Binds the row, since restyle_row() passes only the style and the column.
    auto in_row = [&new_style, r](StyleId style, uint32_t column) { return new_style(style, r, column); };
    restyle_row(rows_[r - 1], range.first_column, range.last_column, true, cuts, column_styles, in_row);
  }
  widest_row_ = std::max(widest_row_, range.last_column);
}

namespace {

// A block this tall is restyled on several threads.
constexpr uint32_t kRowsOnThreads = 20000;
constexpr size_t kMostRestyleThreads = 8;

}  // namespace

// Restyles a tall block in two passes over the same rows. A dry pass on threads collects the pairs
// of style and kind; new_style then runs once for each pair on the calling thread; a second
// threaded pass writes the rows and only looks the answers up. `kind` is called from several
// threads at once and must give the same answer in both passes.
template <class Kind, class NewStyle>
void Sheet::restyle_on_threads(const CellRange& range, std::span<const uint32_t> cuts, Kind&& kind, NewStyle&& new_style) {
  check_range(name_, range);
  const std::vector<std::pair<uint32_t, StyleId>> column_styles = column_style_runs(range);
  add_rows(range.last_row);
  const uint32_t rows = range.last_row - range.first_row + 1;
  // 100000 rows with 16 hardware threads make min(16, 24) = 16 parts, held to 8.
  // hardware_concurrency() may answer 0, which the lower bound turns into 1.
  const size_t parts = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), rows / 4096), 1, kMostRestyleThreads);
  const auto first_row = [&](size_t k) { return range.first_row + static_cast<uint32_t>(xbase::part_begin(k, parts, rows)); };
  struct Met {
    StyleId from;
    uint32_t kind;
    StyleId to = 0;
  };
  // What one part needs to itself: `out` replaces the sheet's single rebuilt_, which threads can't
  // share, and `set_aside` holds old cells until the calling thread frees them.
  struct Part {
    std::vector<Cell> out;
    std::vector<Met> met;
    std::pmr::memory_resource* memory = nullptr;
    std::vector<std::pmr::vector<Cell>> set_aside;
  };
  std::vector<Part> part(parts);
  // First which styles meet which kinds of cell, in the order met, the rows left as they are.
  xbase::run_parts(parts, [&](size_t k) {
    Part& p = part[k];
    for (uint32_t r = first_row(k); r < first_row(k + 1); ++r) {
      auto meet = [&](StyleId from, uint32_t column) {
        const uint32_t in = kind(r, column);
        for (const Met& m : p.met)
          if (m.from == from && m.kind == in) return from;
        p.met.push_back({from, in});
        return from;
      };
      restyle_row(rows_[r - 1], range.first_column, range.last_column, true, cuts, column_styles, meet, {.out = &p.out, .dry = true});
    }
  });
  // The parts' rows follow one another, so their pairs, part after part, come in the order
  // one thread would meet them.
  std::vector<Met> to;
  for (const Part& p : part)
    for (Met m : p.met) {
      if (std::any_of(to.begin(), to.end(), [&](const Met& t) { return t.from == m.from && t.kind == m.kind; })) continue;
      // new_style may add to the style table, which the threads share, so it is called between the
      // two passes and never inside them. A fixed order of calls also gives the styles the same
      // ids whatever the number of parts.
      m.to = new_style(m.from, m.kind);
      to.push_back(m);
    }
  // The rows rebuilt go into memory of each part's own, which the sheet keeps from the start,
  // so that a part that fails leaves no row pointing at memory gone.
  for (Part& p : part) {
    made_memory_.push_back(std::make_unique<std::pmr::monotonic_buffer_resource>(size_t{1} << 20));
    p.memory = made_memory_.back().get();
  }
  xbase::run_parts(parts, [&](size_t k) {
    Part& p = part[k];
    for (uint32_t r = first_row(k); r < first_row(k + 1); ++r) {
      auto restyled = [&](StyleId from, uint32_t column) {
        const uint32_t in = kind(r, column);
        for (const Met& t : to)
          if (t.from == from && t.kind == in) return t.to;
        // Reached only if `kind` or a row's cells differ between the two passes.
        throw std::logic_error("a cell's style was not met before its block was restyled");
      };
      restyle_row(rows_[r - 1], range.first_column, range.last_column, true, cuts, column_styles, restyled,
                  {.out = &p.out, .fresh = p.memory, .set_aside = &p.set_aside});
    }
  });
  for (Part& p : part) p.set_aside.clear();  // their blocks go back to the sheet's pools here, on its thread
  widest_row_ = std::max(widest_row_, range.last_column);
}

void Sheet::edit_style(const CellRange& range, const StyleEdit& edit) {
  StyleMapper map(*styles_, edit);
  // No cuts are needed: the new style does not depend on the place of a cell.
  restyle(range, {}, [&map](StyleId style, uint32_t, uint32_t) { return map(style); });
}

void Sheet::set_style(const CellRange& range, StyleId id) {
  if (id >= styles_->size()) throw std::invalid_argument(fmt::format("no style {} in the workbook", id));
  restyle(range, {}, [id](StyleId, uint32_t, uint32_t) { return id; });
}

void Sheet::set_borders(const CellRange& range, const Border& outline, const Border& inside_vertical,
                        const std::optional<Border>& inside_horizontal) {
  const auto [fr, fc, lr, lc] = range;
  // A cell's place in the block, as bits: 1 on its first row or column, 2 on its last.
  const auto place = [](uint32_t at, uint32_t first, uint32_t last) { return (at == first ? 1u : 0u) | (at == last ? 2u : 0u); };
  struct Seen {
    uint32_t places;
    StyleId from, to;
  };
  // Rows take the bits 4 (top) and 8 (bottom), columns 1 (left) and 2 (right). The top left corner
  // of a larger block is 5, an inner cell 0, and a block of one cell 15, so it gets the outline on
  // all four sides.
  const auto places_of = [&](uint32_t r, uint32_t c) { return place(r, fr, lr) << 2 | place(c, fc, lc); };
  const auto framed = [&](StyleId from, uint32_t places) {
    Style style = styles_->style(from);
    style.left = places & 1 ? outline : inside_vertical;
    style.right = places & 2 ? outline : inside_vertical;
    // Without inside_horizontal, cells keep the top and bottom lines they had, except on the
    // block's outer edge.
    if (places & 4) style.top = outline;
    else if (inside_horizontal) style.top = *inside_horizontal;
    if (places & 8) style.bottom = outline;
    else if (inside_horizontal) style.bottom = *inside_horizontal;
    return styles_->intern(style);
  };
  // The first column, the last and those between them take different lines, so an empty run must
  // be split there: columns 2 to 10 give 2, 3 to 9, and 10. A block of one column needs no cut.
  const uint32_t cuts[] = {fc + 1, lc};
  const std::span<const uint32_t> cut(cuts, fc < lc ? 2 : 0);
  // A long list's frame.
  if (range.last_row >= range.first_row && range.last_row - range.first_row >= kRowsOnThreads) {
    restyle_on_threads(range, cut, places_of, framed);
    return;
  }
  std::vector<Seen> seen;  // a block holds few distinct styles in few places
  restyle(range, cut, [&](StyleId from, uint32_t r, uint32_t c) {
    const uint32_t places = places_of(r, c);
    for (const Seen& s : seen)
      if (s.places == places && s.from == from) return s.to;
    const StyleId to = framed(from, places);
    seen.push_back({places, from, to});
    return to;
  });
}

void Sheet::set_border(const CellRange& range, RangeEdge edge, const Border& line) {
  // Checked here as well as in edit_style(), because an inside edge of a single column or row
  // draws nothing and would let a bad range pass.
  check_range(name_, range);
  const auto draw = [&](const CellRange& part, Border Style::*side) {
    edit_style(part, [&](Style& s) { s.*side = line; });
  };
  const auto [fr, fc, lr, lc] = range;
  switch (edge) {
    case RangeEdge::left:
      draw({fr, fc, lr, fc}, &Style::left);
      break;
    case RangeEdge::right:
      draw({fr, lc, lr, lc}, &Style::right);
      break;
    case RangeEdge::top:
      draw({fr, fc, fr, lc}, &Style::top);
      break;
    case RangeEdge::bottom:
      draw({lr, fc, lr, lc}, &Style::bottom);
      break;
    case RangeEdge::inside_vertical:
      // Both cells that share a line carry it. For columns 2 to 4 the right side is set on 2 and 3
      // and the left side on 3 and 4.
      if (fc < lc) {
        draw({fr, fc, lr, lc - 1}, &Style::right);
        draw({fr, fc + 1, lr, lc}, &Style::left);
      }
      break;
    case RangeEdge::inside_horizontal:
      if (fr < lr) {
        draw({fr, fc, lr - 1, lc}, &Style::bottom);
        draw({fr + 1, fc, lr, lc}, &Style::top);
      }
      break;
  }
}

void Sheet::merge(const CellRange& range) {
  check_range(name_, range);
  if (range.first_row == range.last_row && range.first_column == range.last_column) return;
  for (const CellRange& earlier : merges_)
    if (earlier.overlaps(range))
      throw std::invalid_argument(fmt::format("hoja {}: no se puede combinar {}, se superpone con {}, ya combinado", name_,
                                              range.address(), earlier.address()));
  // Only the range is recorded; the cells under it keep their values and styles.
  merges_.push_back(range);
}

void Sheet::set_column_width(uint32_t first, uint32_t last, double characters) {
  check_columns(name_, first, last);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(characters >= 0 && characters <= kMaxColumnWidth))
    throw std::invalid_argument(fmt::format("a column can't be {} characters wide (0 to {})", characters, kMaxColumnWidth));
  if (columns_.size() < last) columns_.resize(last);
  for (uint32_t c = first; c <= last; ++c) columns_[c - 1].width = characters;
}

std::optional<double> Sheet::column_width(uint32_t column) const {
  // A negative width marks a column that has none set, such as one that only got a style; 0 is a
  // width of its own.
  if (column < 1 || column > columns_.size() || columns_[column - 1].width < 0) return std::nullopt;
  return columns_[column - 1].width;
}

void Sheet::set_column_hidden(uint32_t first, uint32_t last, bool hidden) {
  check_columns(name_, first, last);
  if (columns_.size() < last) columns_.resize(last);
  for (uint32_t c = first; c <= last; ++c) columns_[c - 1].hidden = hidden;
}

bool Sheet::column_hidden(uint32_t column) const {
  return column >= 1 && column <= columns_.size() && columns_[column - 1].hidden;
}

void Sheet::edit_columns(uint32_t first, uint32_t last, const StyleEdit& edit) {
  check_columns(name_, first, last);
  StyleMapper map(*styles_, edit);
  if (columns_.size() < last) columns_.resize(last);
  // A column without a style of its own starts from the sheet's style and has its own from then
  // on.
  for (uint32_t c = first; c <= last; ++c) columns_[c - 1].style = map(columns_[c - 1].style.value_or(sheet_style_));
  auto in_row = [&map](StyleId style, uint32_t) { return map(style); };
  for (Row& row : rows_) {
    const auto at = at_or_after(row.cells, first);
    // Only entries already there are restyled, through the same map as the columns. Cells without
    // an entry follow the column style just set, so make_missing is false and no column styles are
    // passed. Rows with nothing in these columns are skipped.
    if (at != row.cells.end() && at->column <= last) restyle_row(row, first, last, false, {}, {}, in_row);
  }
}

void Sheet::set_row_height(uint32_t row, double points) {
  check_cell(name_, row, 1);
  // 0 is refused because row_height() answers it for a row that is not there.
  if (!(points > 0 && points <= kMaxRowHeight))
    throw std::invalid_argument(fmt::format("a row can't be {} points high (above 0, at most {})", points, kMaxRowHeight));
  add_rows(row);
  rows_[row - 1].height = static_cast<float>(points);
}

double Sheet::row_height(uint32_t row) const {
  return row >= 1 && row <= rows_.size() ? rows_[row - 1].height : 0;
}

void Sheet::set_page_setup(const PageSetup& setup) {
  const uint32_t first = setup.title_first_row, last = setup.title_last_row;
  // Both 0 means no repeated rows; a single 0, as in 0 to 3, is refused.
  if (!(first == 0 && last == 0) && !(first >= 1 && first <= last && last <= kMaxRows))
    throw std::invalid_argument(
        fmt::format("las filas {} a {} no se pueden repetir en cada página (filas 1 a {}, la primera no después de la última)", first,
                    last, kMaxRows));
  const uint32_t left = setup.title_first_column, right = setup.title_last_column;
  if (!(left == 0 && right == 0) && !(left >= 1 && left <= right && right <= kMaxColumns))
    throw std::invalid_argument(
        fmt::format("las columnas {} a {} no se pueden repetir en cada página (columnas 1 a {}, la primera no después de la última)",
                    left, right, kMaxColumns));
  if (setup.scale != 0 && !(setup.scale >= kMinPrintScale && setup.scale <= kMaxPrintScale))
    throw std::invalid_argument(fmt::format("una hoja no se puede imprimir al {} % de su tamaño (del {} al {} %)", setup.scale,
                                            kMinPrintScale, kMaxPrintScale));
  const PageMargins& m = setup.margins;
  for (const double margin : {m.left, m.right, m.top, m.bottom})
    if (!(margin >= 0 && std::isfinite(margin)))
      throw std::invalid_argument(fmt::format("una página no puede tener un margen de {} pulgadas", margin));
  // Stored only after every check, so a refused setup leaves the earlier one in place.
  page_setup_ = setup;
}

void Sheet::edit_sheet(const StyleEdit& edit) {
  StyleMapper map(*styles_, edit);
  // The sheet's style, the columns' own styles and the cells all pass through one map, so cells
  // that shared a style still share one. Columns without a style are left without, and so follow
  // the sheet's new style.
  sheet_style_ = map(sheet_style_);
  for (Column& column : columns_)
    if (column.style) column.style = map(*column.style);
  for (Row& row : rows_)
    for (Cell& cell : row.cells) cell.style = map(cell.style);
}

void Sheet::add_chart(Chart chart) {
  const auto inside = [](const ChartRange& r) {
    return r.first_row >= 1 && r.first_column >= 1 && r.first_row <= r.last_row && r.first_column <= r.last_column &&
           r.last_row <= kMaxRows && r.last_column <= kMaxColumns;
  };
  if (chart.series.empty()) throw std::invalid_argument("a chart needs a series");
  for (const ChartSeries& s : chart.series)
    if (!inside(s.categories) || !inside(s.values)) throw std::invalid_argument("a chart's range lies outside the sheet");
  // The anchor is tested as a range of a single cell.
  if (!inside({chart.anchor_row, chart.anchor_column, chart.anchor_row, chart.anchor_column}) || chart.width == 0 ||
      chart.height == 0)
    throw std::invalid_argument("a chart stands outside the sheet");
  charts_.push_back(std::move(chart));
}

}  // namespace vok::workbook
