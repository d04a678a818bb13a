#include "talvero/reports/programmes/child_health/lists/child_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/dbf/codepage.h"
#include "platform/workbook/readable_print.h"
#include "platform/dbf/compare.h"
#include "platform/workbook/cell_reference.h"
#include "platform/workbook/workbook.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/filters/period.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/reports/programmes/child_health/lists/event_tests.h"

namespace vok::talvero::child_lists {
namespace {

using workbook::CellRange;
using workbook::HorizontalAlign;
using workbook::Sheet;
using workbook::Style;
using workbook::VerticalAlign;

constexpr size_t kIdentityLength = 8;  // characters 5 to 12 of dni
constexpr size_t kIdentityStart = 4;
constexpr size_t kNameLength = 70;     // nombestab
constexpr uint32_t kHeaderFirstRow = 6, kHeaderLastRow = 9, kBodyFirstRow = 10;

// The identity columns' captions, the same in every list.
const std::vector<HeaderCells>& identity_header() {
  static const std::vector<HeaderCells> cells = {
      {"A6:A9", {"Número DNI"}, true},
      {"B6:B9", {"Cod. Establec"}, true},
      {"C6:C9", {"Nombre del Establecimiento"}},
      {"D6:D9", {"H.Cl."}},
  };
  return cells;
}

CellRange parse_range(std::string_view text) {
  const size_t colon = text.find(':');
  const auto first = workbook::parse_cell_reference(text.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : workbook::parse_cell_reference(text.substr(colon + 1));
  if (!first || !last || last->row < first->row || last->column < first->column)
    throw std::logic_error(fmt::format("a header block names no range: {}", text));
  return {first->row, first->column, last->row, last->column};
}

void write_header(Sheet& sheet, const std::vector<HeaderCells>& block) {
  for (const HeaderCells& h : block) {
    const CellRange range = parse_range(h.cells);
    const bool single_cell = range.first_row == range.last_row && range.first_column == range.last_column;
    if (h.captions.size() == 1 && !single_cell) {
      sheet.set_text(range.first_row, range.first_column, h.captions[0]);
      sheet.merge(range);
    } else {
      const size_t cells = (range.last_row - range.first_row + 1) * (range.last_column - range.first_column + 1);
      if (range.first_row != range.last_row || h.captions.size() != cells)
        throw std::logic_error(fmt::format("the header cells {} take {} captions", h.cells, cells));
      for (uint32_t i = 0; i < cells; ++i) sheet.set_text(range.first_row, range.first_column + i, h.captions[i]);
    }
    if (h.wrap) sheet.edit_style(range, [](Style& s) { s.wrap = true; });
  }
}

// The rows are read in blocks of this many into a buffer of the thread's own, and scanned in
// consecutive stretches of whole blocks, a few per thread, each taken by the next thread free,
// so that a thread the system holds back does not hold up the others.
constexpr uint32_t kBlockRows = 4096;
constexpr size_t kStretchesPerThread = 4;

// Where none of a stretch's records met a column: kept apart from a record's blank date,
// which stands over an earlier record's date as any later date does.
constexpr int32_t kUnmet = INT32_MIN;

// The children of one stretch of the table, numbered in the order they were first met, each
// with its key (identity number + fichafam, as stored), the cod_estab of the record that
// first met it and the day of each event column (dbf::Date serials, 0 for blank; kUnmet
// where no record met the column).
class Children {
 public:
  Children(size_t key_length, size_t estab_length, uint32_t columns)
      : keys_(key_length), estab_length_(estab_length), columns_(columns) {}
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;

  uint32_t size() const { return keys_.size(); }
  std::string_view key(uint32_t n) const { return keys_.key(n); }
  std::string_view establishment(uint32_t n) const {
    return std::string_view(establishments_).substr(n * estab_length_, estab_length_);
  }
  const int32_t* dates(uint32_t n) const { return dates_.data() + size_t{n} * columns_; }
  int32_t* dates(uint32_t n) { return dates_.data() + size_t{n} * columns_; }
  // The number of the child of `key`; a new child is first met at `establishment`.
  uint32_t add(const char* key, std::string_view establishment) {
    const uint32_t n = keys_.add(key);
    if (size_t{n} * columns_ == dates_.size()) {
      establishments_.append(establishment);
      dates_.resize(dates_.size() + columns_, kUnmet);
    }
    return n;
  }

 private:
  xbase::FixedKeyIndex keys_;
  size_t estab_length_;
  uint32_t columns_;
  std::string establishments_;  // estab_length_ bytes per child
  std::vector<int32_t> dates_;  // columns_ per child
};

// The rows of trabajo: the children of every stretch put together in stretch order, numbered
// in the order they were first met, each with its key and the cod_estab of the record that
// first met it. A child's dates are those of its rows in the stretches, the later stretch's
// over the earlier's, worked out as its sheet row is written rather than copied into a
// table of every child's columns.
class AllChildren {
 public:
  AllChildren(std::vector<std::unique_ptr<Children>> stretches, size_t key_length, size_t estab_length,
              uint32_t columns)
      : stretches_(std::move(stretches)), keys_(key_length), estab_length_(estab_length), columns_(columns) {
    std::vector<uint32_t> last;  // per child, its last place so far
    for (uint32_t s = 0; s < stretches_.size(); ++s) {
      const Children& stretch = *stretches_[s];
      for (uint32_t n = 0; n < stretch.size(); ++n) {
        const uint32_t child = keys_.add(stretch.key(n).data());
        if (child == first_.size()) {
          establishments_.append(stretch.establishment(n));
          first_.push_back(kNoPlace);
          last.push_back(kNoPlace);
        }
        const auto place = static_cast<uint32_t>(places_.size());
        places_.push_back({s, n, kNoPlace});
        (last[child] == kNoPlace ? first_[child] : places_[last[child]].next) = place;
        last[child] = place;
      }
    }
  }

  uint32_t size() const { return keys_.size(); }
  size_t establishment_length() const { return estab_length_; }
  std::string_view key(uint32_t n) const { return keys_.key(n); }
  std::string_view establishment(uint32_t n) const {
    return std::string_view(establishments_).substr(n * estab_length_, estab_length_);
  }
  // The day of each event column of child `n` in out[0, columns): a dbf::Date serial of the
  // last record in stored order that met it, 0 for blank and where none did.
  void dates(uint32_t n, int32_t* out) const {
    std::fill(out, out + columns_, 0);
    for (uint32_t p = first_[n]; p != kNoPlace; p = places_[p].next) {
      const int32_t* dates = stretches_[places_[p].stretch]->dates(places_[p].number);
      for (uint32_t c = 0; c < columns_; ++c)
        if (dates[c] != kUnmet) out[c] = dates[c];
    }
  }
  // The children in key order: their keys are of one width, so their bytes order them as
  // texts would; the first 8 bytes, the identity number, order most of them at once.
  std::vector<uint32_t> key_order() const {
    struct Entry {
      uint64_t head;
      uint32_t n;
    };
    std::vector<Entry> entries(size());
    for (uint32_t n = 0; n < entries.size(); ++n) {
      uint64_t head = 0;
      for (const char c : key(n).substr(0, 8)) head = head << 8 | static_cast<unsigned char>(c);
      entries[n] = {head, n};
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      if (a.head != b.head) return a.head < b.head;
      return std::memcmp(key(a.n).data(), key(b.n).data(), keys_.width()) < 0;
    });
    std::vector<uint32_t> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].n;
    return order;
  }

 private:
  static constexpr uint32_t kNoPlace = UINT32_MAX;
  // A child's row in one stretch, and the next stretch's row of the same child.
  struct Place {
    uint32_t stretch, number, next;
  };
  std::vector<std::unique_ptr<Children>> stretches_;
  xbase::FixedKeyIndex keys_;
  size_t estab_length_;
  uint32_t columns_;
  std::string establishments_;   // estab_length_ bytes per child
  std::vector<Place> places_;
  std::vector<uint32_t> first_;  // per child, its first place
};

// What the sheet's data rows show: the children in key order, and the name of each one's
// establishment, by its number among the establishments the children name.
struct ChildRows {
  AllChildren children;
  std::vector<uint32_t> order;
  std::vector<uint32_t> establishment_of;  // per child
  std::vector<std::string> names;          // per establishment
};

// The fields the scan reads, resolved once.
struct ScanFields {
  explicit ScanFields(const dbf::Table& t)
      : dni(t.field("dni")), fichafam(t.field("fichafam")), cod_estab(t.field("cod_estab")),
        fecha(t.field("fecha")), edad(t.field("edad")) {}
  dbf::Field dni, fichafam, cod_estab, fecha, edad;
};

std::string_view identity_of(const dbf::Row& row, const dbf::Field& dni) {
  const std::string_view raw = row.raw(dni);
  return raw.size() <= kIdentityStart ? std::string_view() : raw.substr(kIdentityStart, kIdentityLength);
}

// p_ReportesX and AgregarX: the rows of the children that met a rule, in key order. The
// table's stretches are scanned at once, each with children of its own, which are then put
// together in stretch order, so that every column holds the date of the last record in
// stored order that met it and every row the establishment of the first.
AllChildren scan_children(Session& session, const ChildList& list, const EventTests& tests, uint32_t columns) {
  const dbf::Table& table = session.areas.area(kLadataArea).table();
  const ScanFields f(table);
  const reg::SlotFields slots(table);
  // No rule holds outside the rules' ages: a record of another age is passed over unread.
  std::pair<int64_t, int64_t> ages = tests.ages();
  if (list.ages) ages = {std::max(ages.first, list.ages->first), std::min(ages.second, list.ages->second)};
  const size_t key_length = kIdentityLength + f.fichafam.length;
  const uint32_t record_count = table.record_count();
  const uint16_t record_length = table.record_length();
  const size_t blocks = (size_t{record_count} + kBlockRows - 1) / kBlockRows;
  const size_t threads = xbase::parts_for(record_count, 2 * kBlockRows);
  const size_t stretches = std::min(blocks, threads * kStretchesPerThread);
  std::vector<xbase::PartState<std::unique_ptr<Children>>> found(stretches);
  std::atomic<size_t> next_stretch{0};

  xbase::run_parts(threads, [&](size_t) {
    reg::CodedItems items;
    RecordTexts texts(tests);
    std::vector<uint32_t> met(tests.most_stamps());
    std::string key(key_length, ' ');
    std::vector<char> buffer;
    for (size_t stretch; (stretch = next_stretch.fetch_add(1)) < stretches;) {
      found[stretch].state = std::make_unique<Children>(key_length, f.cod_estab.length, columns);
      Children& mine = *found[stretch].state;
      const auto end = static_cast<uint32_t>(
          std::min<size_t>(record_count, xbase::part_begin(stretch + 1, stretches, blocks) * kBlockRows));
      for (auto first = static_cast<uint32_t>(xbase::part_begin(stretch, stretches, blocks) * kBlockRows); first < end;) {
        const uint32_t count = std::min(kBlockRows, end - first);
        buffer.resize(static_cast<size_t>(count) * record_length);
        table.read_rows(first, count, buffer.data());
        const xbase::RowBlock block(buffer.data(), record_length, first, count);
        first += count;
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted()) continue;
          const int64_t edad = row.integer(f.edad);
          if (edad < ages.first || edad > ages.second) continue;
          const std::string_view identity = identity_of(row, f.dni);
          if (skipped_identity(identity)) continue;
          items.load(row, slots);
          size_t met_count = 0;
          tests.for_each_met(edad, texts.of(items), [&](uint32_t c) { met[met_count++] = c; });
          if (met_count == 0) continue;
          std::fill(key.begin(), key.begin() + kIdentityLength, ' ');
          identity.copy(key.data(), identity.size());
          row.raw(f.fichafam).copy(key.data() + kIdentityLength, f.fichafam.length);
          const int32_t date = row.date(f.fecha).serial();
          int32_t* dates = mine.dates(mine.add(key.data(), row.raw(f.cod_estab)));
          for (size_t m = 0; m < met_count; ++m) dates[met[m]] = date;
        }
      }
    }
  });

  std::vector<std::unique_ptr<Children>> stretches_found;
  for (auto& state : found) stretches_found.push_back(std::move(state.state));
  return AllChildren(std::move(stretches_found), key_length, f.cod_estab.length, columns);
}

// The names of the establishments the rows name, by their numbers in `codes`, each sought
// once in the establec catalog and cut to nombestab's 70 characters; one not in the
// catalog has none.
std::vector<std::string> establishment_names(Session& session, const xbase::FixedKeyIndex& codes) {
  std::vector<std::string> names(codes.size());
  if (names.empty()) return names;
  opendbf(session, "establec");
  xbase::WorkArea& establec = session.areas.area("establec");
  const dbf::Field desc = establec.table().field("desc_estab");
  for (uint32_t n = 0; n < codes.size(); ++n)
    if (establec.seek(codes.key(n)))
      names[n] = dbf::to_utf8(dbf::trim(establec.row().raw(desc).substr(0, kNameLength)), establec.table().codepage());
  session.areas.close(establec.number());
  return names;
}

// The body frame of LineasYBordes, drawn over the body's first rows only: every row between
// the first and the last ends with the styles of the second, which the later rows are given
// as they are written, a run of alike columns at a time, each row's cells made at once while
// they are at hand, in place of framing two million cells one edit after another.
// REQUIRES: no edit of the body's rows follows.
class BodyFrame {
 public:
  BodyFrame(Sheet& sheet, uint32_t ncols, uint32_t end_of_body)
      : sheet_(sheet), ncols_(ncols), end_(end_of_body), drawn_(std::min(end_of_body, kBodyFirstRow + 2)) {
    LineasYBordes(sheet, 1, static_cast<int>(ncols), kHeaderFirstRow, kHeaderLastRow, kBodyFirstRow,
                  static_cast<int>(drawn_));
    if (end_ == drawn_) return;
    middle_ = runs_of(kBodyFirstRow + 1);
    const std::vector<Run> last = runs_of(drawn_);
    set_styles(end_, end_, last);  // the last row first: the sheet's rows are then made at once
  }

  // Gives the rows from `first` to `last` that the frame was drawn without the styles of its
  // middle rows.
  void style_rows(uint32_t first, uint32_t last) {
    first = std::max(first, drawn_);
    last = std::min(last, end_ - 1);
    if (first <= last) set_styles(first, last, middle_);
  }

 private:
  struct Run {
    uint32_t first, last;
    workbook::StyleId style;
  };
  // The styles of `row`'s cells, as runs of alike columns, the widest first.
  std::vector<Run> runs_of(uint32_t row) const {
    std::vector<Run> runs;
    for (uint32_t c = 1; c <= ncols_; ++c) {
      const workbook::StyleId style = sheet_.cell(row, c).style;
      if (runs.empty() || runs.back().style != style) runs.push_back({c, c, style});
      else runs.back().last = c;
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.last - a.first > b.last - b.first; });
    return runs;
  }
  void set_styles(uint32_t first, uint32_t last, const std::vector<Run>& runs) {
    // The widest run's style over the whole rows first, so that each row's cells are made together.
    sheet_.set_style({first, 1, last, ncols_}, runs.front().style);
    for (size_t i = 1; i < runs.size(); ++i)
      if (runs[i].style != runs.front().style)
        sheet_.set_style({first, runs[i].first, last, runs[i].last}, runs[i].style);
  }

  Sheet& sheet_;
  uint32_t ncols_, end_, drawn_;
  std::vector<Run> middle_;
};

// The rows write_rows() styles at a time.
constexpr uint32_t kStyledRows = 32;

void write_rows(Sheet& sheet, BodyFrame& frame, const ChildList& list, const ChildRows& rows, uint32_t columns,
                dbf::Codepage codepage) {
  const AllChildren& children = rows.children;
  uint32_t r = kFirstDataRow;
  std::string_view previous_dni;
  std::array<char, 10> date;
  std::vector<int32_t> dates(columns);
  for (const uint32_t n : rows.order) {
    // A few rows at a time, their cells at hand as they are written.
    if ((r - kFirstDataRow) % kStyledRows == 0) frame.style_rows(r, r + kStyledRows - 1);
    const std::string_view key = children.key(n);
    const std::string_view dni = dbf::trim(key.substr(0, kIdentityLength));
    const std::string_view fichafam = dbf::trim(key.substr(kIdentityLength));
    // Rows of one identity number are adjacent: r_ninno0 shows it on the first only.
    if (!dni.empty() && (list.variant || r == kFirstDataRow || dni != previous_dni))
      sheet.set_text(r, 1, dbf::to_utf8(dni, codepage));
    previous_dni = dni;
    const std::string_view codestab = dbf::trim(children.establishment(n));
    if (!codestab.empty()) sheet.set_text(r, 2, dbf::to_utf8(codestab, codepage));
    const std::string& name = rows.names[rows.establishment_of[n]];
    if (!name.empty()) sheet.set_text(r, 3, name);
    if (!fichafam.empty()) sheet.set_text(r, 4, dbf::to_utf8(fichafam, codepage));
    children.dates(n, dates.data());
    for (uint32_t c = 0; c < columns; ++c)
      if (dates[c] != 0) sheet.set_text(r, kIdentityColumns + 1 + c, dmy_text(dates[c], date));
    ++r;
  }
}

// SendExcelX: the one sheet of the list.
void send_sheet(Session& session, const ChildList& list, uint32_t ncols, workbook::Workbook& book,
                const ChildRows& rows, dbf::Codepage codepage) {
  const State& state = session.state;
  Sheet& sheet = book.add_sheet("Hoja1");
  sheet.edit_sheet([](Style& s) {
    s.font_name = "Ariel";
    s.font_size = 9;
  });
  if (!list.variant)
    for (const uint32_t c : {1u, 2u, 4u})
      sheet.edit_columns(c, c, [](Style& s) { s.horizontal = HorizontalAlign::center; });
  // Before any cell is made: no other edit sets a number format, so every cell of the event
  // columns ends with it as when the columns' cells are edited at the end.
  sheet.edit_columns(kIdentityColumns + 1, ncols, [](Style& s) { s.number_format = std::string(kCounterFormat); });
  BodyFrame frame(sheet, ncols, kFirstDataRow + static_cast<uint32_t>(rows.order.size()));
  write_rows(sheet, frame, list, rows, ncols - kIdentityColumns, codepage);

  sheet.edit_style({1, 1, 2, ncols}, [](Style& s) {
    s.horizontal = HorizontalAlign::left;
    s.font_size = 8;
  });
  sheet.set_text(1, 1, state._centinombre);
  sheet.set_text(2, 1, "(TODOS)");
  sheet.edit_style({3, 1, 5, ncols}, [](Style& s) { s.horizontal = HorizontalAlign::center; });
  sheet.edit_style({3, 1, 3, ncols}, [](Style& s) { s.bold = true; });
  const uint32_t first = list.variant ? 1 : 2, last = list.variant ? ncols : kIdentityColumns;
  sheet.set_text(3, first, list.ctitulo1);
  sheet.edit_style(CellRange::cell(3, first), [](Style& s) { s.font_size = 10; });
  sheet.merge({3, first, 3, last});
  sheet.set_text(4, first, state._cperiodo);
  sheet.merge({4, first, 4, last});

  sheet.edit_style({kHeaderFirstRow, 1, kHeaderLastRow, ncols}, [](Style& s) {
    s.horizontal = HorizontalAlign::center;
    s.vertical = VerticalAlign::center;
  });
  write_header(sheet, identity_header());
  write_header(sheet, *list.header);
  sheet.edit_style({kHeaderLastRow, 1, kHeaderLastRow, ncols}, [](Style& s) { s.bold = true; });

  const std::vector<double> widths = lcampos_widths(list, ncols);
  for (uint32_t c = 1; c <= ncols; ++c) sheet.set_column_width(c, c, widths[c - 1]);
  sheet.set_page_setup(workbook::readable_list_page(sheet, ncols, kIdentityColumns, kHeaderFirstRow, kHeaderLastRow));
}

}  // namespace

uint32_t event_columns(const ChildList& list) {
  return event_columns(list, RuleTable::parse(list.rules_name, list.rules_text));
}

uint32_t event_columns(const ChildList& list, const RuleTable& table) {
  std::set<std::string_view> targets;
  for (const CountingRule& rule : table.rules) targets.insert(rule.targets.begin(), rule.targets.end());
  const size_t n = targets.size();
  for (size_t nn = 1; nn <= n; ++nn)
    if (!targets.contains(fmt::format("col{:02}", nn)))
      throw std::logic_error(fmt::format("the rules of {} have no col{:02}", list.module, nn));
  return static_cast<uint32_t>(n);
}

bool skipped_identity(std::string_view dni) {
  const std::string_view trimmed = dbf::trim(dni);
  if (trimmed.empty() || trimmed == "01010101" || trimmed == "11111111" || trimmed == "10000000") return true;
  for (const char c : trimmed) {
    if (c < '0' || c > '9') break;
    if (c != '0') return false;
  }
  return true;
}

std::vector<double> lcampos_widths(const ChildList& list, uint32_t ncols) {
  std::vector<double> widths = {9, 10, list.variant ? 70.0 : 30.0, list.variant ? 10.0 : 8.0};
  widths.resize(ncols, 10);
  return widths;
}

void run_child_list(Session& session, const ChildList& list) {
  ui::UserInterface& ui = session.ui;
  const RuleTable table = RuleTable::parse(list.rules_name, list.rules_text);
  const EventTests tests(table);
  const uint32_t columns = event_columns(list, table);
  const AllTablesClosed closed(session);
  ui.status("Procesando ...");
  if (!opendbf(session, "vok")) return;
  const dbf::Codepage codepage = session.areas.area(kLadataArea).table().codepage();
  ChildRows rows{scan_children(session, list, tests, columns), {}, {}, {}};
  session.areas.close(kLadataArea);
  const AllChildren& children = rows.children;
  rows.order = children.key_order();
  xbase::FixedKeyIndex codes(children.establishment_length());
  for (uint32_t n = 0; n < children.size(); ++n) rows.establishment_of.push_back(codes.add(children.establishment(n).data()));
  rows.names = establishment_names(session, codes);

  ui.status("Abriendo aplicación Excel.");
  workbook::Workbook book;
  ui.clear_status();
  ui.status("Preparando la tabla del reporte");
  send_sheet(session, list, kIdentityColumns + columns, book, rows, codepage);
  show_workbook(session, book, kReportDone);
}

}  // namespace vok::talvero::child_lists
