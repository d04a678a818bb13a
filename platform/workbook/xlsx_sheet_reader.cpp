/*
 * Reads one worksheet part of an .xlsx package into a Sheet of the model. read_worksheet() makes a
 * WorksheetReader for a single call of read(), which parses the XML and takes the sheet's style,
 * columns, rows, merged blocks and page setup in that order. Rows and cells may come without their
 * references, so a running row and column number supplies them. Cell formats and shared strings
 * are looked up by index in the WorkbookParts, which must be filled beforehand. Content that fails
 * a check ends the reading with an error naming the part and, where it is known, the cell.
 */
#include "platform/workbook/xlsx_sheet_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/dbf/date.h"
#include "platform/workbook/cell_reference.h"
#include "platform/workbook/formula_shift.h"
#include "platform/workbook/xlsx_text.h"

namespace vok::workbook {
namespace {

constexpr double kDigitPixels = 7;      // a digit of the default font, and the padding of a
constexpr double kPaddingPixels = 5;    // column, as the file's widths count them
constexpr double kDefaultWidth = 8.43;  // characters
constexpr double kMaxRowHeight = 409;
constexpr double kDays1904 = 1462;      // 1904-01-01 in the 1900 day count
constexpr double kLastDay = 2958465;    // 9999-12-31
constexpr double kPhantomDay = 60;      // the 29 February 1900 the spreadsheet counts

// A width of the file (the column's pixels over a digit's) in characters, as the model
// keeps it, to the hundredth.
double width_in_characters(double file_width) {
  // A file width of 9.140625 is 64 pixels; less 5 of padding, 59 / 7 gives 8.43 characters, the
  // default width. Below 12 pixels, one digit with its padding, the scale runs straight down to 0:
  // 6 pixels give 0.5.
  const double pixels = std::floor(file_width * kDigitPixels + 0.5);
  const double characters = pixels >= kDigitPixels + kPaddingPixels ? (pixels - kPaddingPixels) / kDigitPixels
                                                                    : pixels / (kDigitPixels + kPaddingPixels);
  // Rounding to the hundredth is also what lets read_columns() compare the result with
  // kDefaultWidth by plain inequality.
  return std::clamp(std::round(characters * 100) / 100, 0.0, 255.0);
}

struct Day {
  int year, month, day;
};

// The calendar day of a whole day number of the 1900 count, if it is one the model holds.
std::optional<Day> day_of(double number) {
  // A fraction is a time of day, which a Day can't hold, and day 60 is on no calendar.
  if (number != std::floor(number) || number < 1 || number > kLastDay || number == kPhantomDay) return std::nullopt;
  const auto n = static_cast<int32_t>(number);
  static const int32_t kDayZero = dbf::Date::from_ymd(1899, 12, 30).serial();
  // Counting from 30 December 1899 fits from day 61, 1 March 1900. Earlier days do not have the
  // phantom day behind them and need one more: day 1 is 1900-01-01 and day 59 is 1900-02-28.
  const dbf::Date date = dbf::Date::from_serial(kDayZero + (n < kPhantomDay ? n + 1 : n));
  return Day{date.year(), date.month(), date.day()};
}

// The cell that states the text of a shared formula; the other cells of the group are shifted by
// their distance from it.
struct SharedFormula {
  uint32_t row = 0, column = 0;
  std::string formula;
};

// One reader serves one part, because `shared_` gathers that sheet's formulas. The rest are
// references, so the arguments must outlive the reader.
class WorksheetReader {
 public:
  WorksheetReader(const OoxmlPackage& package, const std::string& part, const WorkbookParts& parts, Sheet& sheet)
      : package_(package), part_(part), parts_(parts), sheet_(sheet) {}

  void read() {
    // Stays alive until read() ends, as the cell methods work on views into its text.
    const pugi::xml_document doc = package_.parse(part_);
    const pugi::xml_node root = child_named(doc, "worksheet");
    if (!root) fail("la parte no es una hoja de cálculo");
    // Cells and columns without a format of their own show the file's first one.
    const StyleId sheet_style = parts_.formats.styles.front();
    // Comes before the columns, since read_columns() compares their styles with the sheet's. The
    // front() above needs at least one cell format.
    if (sheet_style != kDefaultStyle) sheet_.edit_sheet([&](Style& s) { s = parts_.styles.style(sheet_style); });
    for_each_child(child_named(root, "cols"), "col", [&](const pugi::xml_node& col) { read_columns(col); });
    uint32_t row = 0;
    // Each row hands its number to the next, which continues from it when it has none: after r="5"
    // comes row 6.
    for_each_child(child_named(root, "sheetData"), "row", [&](const pugi::xml_node& r) { row = read_row(r, row); });
    for_each_child(child_named(root, "mergeCells"), "mergeCell", [&](const pugi::xml_node& m) { read_merge(m); });
    read_page_setup(root);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { package_.fail(part_, what); }
  [[noreturn]] void fail_at(uint32_t row, uint32_t column, const std::string& what) const {
    fail(fmt::format("celda {}: {}", cell_address(row, column), what));
  }

  // The index of the cell format `s` names (the first when none) for the cell at `row`,
  // `column`, or for the column record from `column` when `row` is 0.
  unsigned format_of(const pugi::xml_attribute& s, uint32_t row, uint32_t column) const {
    // A missing attribute reads as 0, the first format, and is checked like a stated index, so
    // callers can use the result on `styles` directly.
    const unsigned index = s.as_uint();
    if (index >= parts_.formats.styles.size())
      fail(fmt::format("{} {} tiene el formato de celda {}, que no está en la parte de estilos", row == 0 ? "la columna" : "la celda",
                       row == 0 ? column_letters(column) : cell_address(row, column), s.value()));
    return index;
  }

  void read_columns(const pugi::xml_node& col) {
    const unsigned first = col.attribute("min").as_uint(), wanted_last = col.attribute("max").as_uint();
    if (first < 1 || first > kMaxColumns || wanted_last < first)
      fail(fmt::format("un registro de columnas nombra las columnas {} a {}", col.attribute("min").value(), col.attribute("max").value()));
    // A first column outside the sheet is an error, but a last one beyond it is only cut back.
    const uint32_t last = std::min<uint32_t>(wanted_last, kMaxColumns);
    if (const pugi::xml_attribute s = col.attribute("style")) {
      const StyleId id = parts_.formats.styles[format_of(s, 0, first)];
      // Compares style ids and not format indexes, as several formats may share one id; a column
      // that looks like the sheet gets no style of its own.
      if (id != sheet_.sheet_style())
        sheet_.edit_columns(first, last, [&](Style& style) { style = parts_.styles.style(id); });
    }
    const bool hidden = true_attribute(col.attribute("hidden"));
    if (const pugi::xml_attribute w = col.attribute("width")) {
      // A width marked customWidth is kept even when it equals the default; an unmarked one is set
      // only when it differs.
      const double width = width_in_characters(w.as_double());
      // The library writes a hidden column of the default width as 0 wide.
      if (!(hidden && width == 0) && (true_attribute(col.attribute("customWidth")) || width != kDefaultWidth))
        sheet_.set_column_width(first, last, width);
    }
    if (hidden) sheet_.set_column_hidden(first, last, true);
  }

  uint32_t read_row(const pugi::xml_node& r, uint32_t previous) {
    const pugi::xml_attribute number = r.attribute("r");
    // In 64 bits, a number past 32 bits or the successor of the last row can't wrap round into the
    // valid range before the check.
    const uint64_t row = number ? number.as_ullong() : uint64_t{previous} + 1;
    if (row < 1 || row > kMaxRows) fail(fmt::format("una hoja no tiene la fila {}", number ? number.value() : "siguiente a la última"));
    const auto at = static_cast<uint32_t>(row);
    const double height = r.attribute("ht").as_double();
    // A height without customHeight is one the spreadsheet worked out from the contents, so it is
    // not taken over.
    if (true_attribute(r.attribute("customHeight")) && height > 0) sheet_.set_row_height(at, std::min(height, kMaxRowHeight));
    // The last cell's column, from which a cell without a reference goes on: after C4 comes D4.
    uint32_t column = 0;
    for_each_child(r, "c", [&](const pugi::xml_node& c) {
      if (const pugi::xml_attribute ref = c.attribute("r")) {
        const std::optional<CellReference> cell = parse_cell_reference(ref.value());
        if (!cell || cell->absolute_row || cell->absolute_column) fail(fmt::format("\"{}\" no es una celda", ref.value()));
        if (cell->row != at) fail(fmt::format("la celda {} figura en la fila {}", ref.value(), at));
        column = cell->column;
      } else if (++column > kMaxColumns) {
        fail(fmt::format("la fila {} tiene más celdas que columnas una hoja", at));
      }
      read_cell(c, at, column);
    });
    return at;
  }

  void read_cell(const pugi::xml_node& c, uint32_t row, uint32_t column) {
    // Kept as an index because both `styles` and `dates` are looked up by it.
    const unsigned format = format_of(c.attribute("s"), row, column);
    // Set before the value is looked at, so that a cell without one still keeps its look.
    sheet_.set_style(CellRange::cell(row, column), parts_.formats.styles[format]);
    const std::string_view type = c.attribute("t").value();
    const pugi::xml_node value = child_named(c, "v");
    const std::string_view text = value.text().get();
    if (const pugi::xml_node f = child_named(c, "f")) {
      // An empty result, as for a data table, falls through to the stored value, which is then
      // read like that of a plain cell.
      if (const std::string formula = formula_of(f, row, column); !formula.empty()) {
        write_formula(row, column, "=" + formula, type, text);
        return;
      }
    }
    if (type == "s") {
      // A missing value reads as ~0u and so fails the range check; with a default of 0 it would
      // show the first shared text.
      const unsigned index = value.text().as_uint(~0u);
      if (index >= parts_.shared_strings.size()) fail_at(row, column, fmt::format("no existe el texto compartido {}", text));
      sheet_.set_text(row, column, parts_.shared_strings[index]);
    } else if (type == "inlineStr") {
      sheet_.set_text(row, column, string_item_text(child_named(c, "is")));
    } else if (type == "str" || type == "e") {
      sheet_.set_text(row, column, decoded_text(text));
    } else if (type == "b") {
      // An empty value leaves the cell with its style alone, whereas number() would reject it.
      if (!text.empty()) sheet_.set_boolean(row, column, number(text, row, column) != 0);
    } else if (type == "d") {
      write_iso_date(row, column, text);
    } else if (!text.empty()) {
      write_number(row, column, number(text, row, column), parts_.formats.dates[format] != 0);
    }
  }

  // The cell's formula in the file's notation: its own, or the shared one moved to it.
  std::string formula_of(const pugi::xml_node& f, uint32_t row, uint32_t column) {
    const std::string_view kind = f.attribute("t").value();
    if (kind == "dataTable") return {};
    const std::string own = f.text().get();
    if (kind != "shared") return own;
    const unsigned si = f.attribute("si").as_uint(~0u);
    // The cell with the text defines the formula, so it must be read before the cells that only
    // name its `si`. A later text under the same `si` replaces it for the cells that follow.
    if (!own.empty()) {
      shared_[si] = {row, column, own};
      return own;
    }
    const auto it = shared_.find(si);
    if (it == shared_.end()) fail_at(row, column, fmt::format("no existe la fórmula compartida {}", f.attribute("si").value()));
    const SharedFormula& master = it->second;
    // A formula stated in B2 and used in B5 is moved by 3 rows and 0 columns. The offsets are
    // signed, as a cell may lie to the left of the stating one.
    return shifted_formula(master.formula, int64_t{row} - master.row, int64_t{column} - master.column);
  }

  void write_formula(uint32_t row, uint32_t column, const std::string& formula, std::string_view type, std::string_view cached) {
    // The stored result is kept with the formula: text and error results as text, others as a
    // number, so a boolean's "1" is 1. With no stored result the number is 0.
    if (type == "str" || type == "e") sheet_.set_formula_text(row, column, formula, decoded_text(cached));
    else sheet_.set_formula(row, column, formula, cached.empty() ? 0 : number(cached, row, column));
  }

  // A number of a date format is a day of the model when it is a whole day it can hold.
  void write_number(uint32_t row, uint32_t column, double value, bool date_format) {
    if (!date_format) {
      sheet_.set_number(row, column, value);
      return;
    }
    // Day 0 of a workbook that counts from 1904 becomes 1462. The shift must come before day_of(),
    // which knows only the 1900 count; a value that is no whole day stays a number with the shift
    // applied.
    if (parts_.date1904) value += kDays1904;
    // 43529 becomes 2019-03-05, while 43529.5 remains a number.
    if (const std::optional<Day> day = day_of(value)) sheet_.set_date(row, column, day->year, day->month, day->day);
    else sheet_.set_number(row, column, value);
  }

  // A day written as "2019-03-05" (any time after it must be midnight).
  void write_iso_date(uint32_t row, uint32_t column, std::string_view text) {
    int year = 0, month = 0, day = 0;
    // The size is tested first, which keeps the fixed positions in range. Each from_chars() must
    // use up its whole field, so "2019-3a-05" is refused.
    const bool dated = text.size() >= 10 && text[4] == '-' && text[7] == '-' &&
                       std::from_chars(text.data(), text.data() + 4, year).ptr == text.data() + 4 &&
                       std::from_chars(text.data() + 5, text.data() + 7, month).ptr == text.data() + 7 &&
                       std::from_chars(text.data() + 8, text.data() + 10, day).ptr == text.data() + 10;
    // The min() keeps substr() from throwing on a text under ten characters; the check below then
    // reports it with the cell's address.
    const std::string_view time = text.substr(std::min<size_t>(text.size(), 10));
    if (!dated || !(time.empty() || time.starts_with("T00:00:00")))
      fail_at(row, column, fmt::format("\"{}\" no es una fecha", text));
    try {
      // The calendar is left to set_date(); when it refuses the day, its reason is passed on with
      // the cell's address.
      sheet_.set_date(row, column, year, month, day);
    } catch (const std::invalid_argument& e) {
      fail_at(row, column, e.what());
    }
  }

  double number(std::string_view text, uint32_t row, uint32_t column) const {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars() ignores the locale and skips no blanks, and the whole text must be used up:
    // "12,5" and " 12" both fail. It does accept "inf" and "nan", hence the isfinite() test. An
    // empty text fails too, so callers test for it first.
    const auto [ptr, err] = std::from_chars(text.data(), end, value);
    if (err != std::errc() || ptr != end || !std::isfinite(value)) fail_at(row, column, fmt::format("\"{}\" no es un número", text));
    return value;
  }

  void read_merge(const pugi::xml_node& m) {
    const std::string_view ref = m.attribute("ref").value();
    const size_t colon = ref.find(':');
    const auto first = parse_cell_reference(ref.substr(0, colon));
    // A reference without a colon is a block of one cell. With one, the corners must run from top
    // left to bottom right, as they are not swapped here.
    const auto last = colon == std::string_view::npos ? first : parse_cell_reference(ref.substr(colon + 1));
    if (!first || !last || last->row < first->row || last->column < first->column)
      fail(fmt::format("\"{}\" no es un bloque de celdas que se pueda combinar", ref));
    try {
      sheet_.merge({first->row, first->column, last->row, last->column});
    } catch (const std::invalid_argument& e) {
      fail(e.what());
    }
  }

  // Paper, orientation, fitting or scale, centring and margins; a part that says nothing of them, or
  // gives the spreadsheet's own margins only, leaves the sheet without a page setup. A paper
  // code past those the model holds states none.
  void read_page_setup(const pugi::xml_node& root) {
    PageSetup page;
    const pugi::xml_node setup = child_named(root, "pageSetup");
    // `any` records whether the part states something worth keeping; a pageSetup element counts
    // even when it has no attributes.
    bool any = !setup.empty();
    // A missing paperSize reads as 0 and is stored as such.
    if (const unsigned paper = setup.attribute("paperSize").as_uint(); paper <= std::numeric_limits<uint8_t>::max())
      page.paper = static_cast<uint8_t>(paper);
    page.orientation =
        std::string_view(setup.attribute("orientation").value()) == "landscape" ? PageOrientation::landscape : PageOrientation::portrait;
    // Fitting wins over a scale, which is then not looked at. Otherwise a scale of 100 or one
    // outside the model's limits is passed over, leaving the page's initial scale.
    if (true_attribute(child_named(child_named(root, "sheetPr"), "pageSetUpPr").attribute("fitToPage"))) {
      any = true;
      page.fit_width = page_count(setup.attribute("fitToWidth"));
      page.fit_height = page_count(setup.attribute("fitToHeight"));
    } else if (const unsigned scale = setup.attribute("scale").as_uint(100);
               scale != 100 && scale >= kMinPrintScale && scale <= kMaxPrintScale) {
      any = true;
      page.scale = static_cast<uint16_t>(scale);
    }
    if (true_attribute(child_named(root, "printOptions").attribute("horizontalCentered"))) {
      any = true;
      page.center_horizontally = true;
    }
    if (const pugi::xml_node margins = child_named(root, "pageMargins")) {
      PageMargins& m = page.margins;
      // Each margin falls back on the model's own, so a partial element changes only the sides it
      // names.
      m.left = margins.attribute("left").as_double(m.left);
      m.right = margins.attribute("right").as_double(m.right);
      m.top = margins.attribute("top").as_double(m.top);
      m.bottom = margins.attribute("bottom").as_double(m.bottom);
      any = any || m != PageMargins{};
    }
    if (any) sheet_.set_page_setup(page);
  }

  // Pages across or down to fit to; the file's default is 1.
  static uint16_t page_count(const pugi::xml_attribute& a) {
    // A missing attribute gives 1 and a stated 0 stays 0; larger counts are capped at 65535, as
    // the cast alone would wrap them.
    return static_cast<uint16_t>(std::min<unsigned>(a.as_uint(1), std::numeric_limits<uint16_t>::max()));
  }

  const OoxmlPackage& package_;
  const std::string& part_;
  const WorkbookParts& parts_;
  Sheet& sheet_;
  // Filled in the order the cells are read and looked up by formula_of().
  std::unordered_map<unsigned, SharedFormula> shared_;  // by "si"
};

}  // namespace

// Writes into `sheet` as it reads and undoes nothing, so an error midway leaves the sheet partly
// filled.
void read_worksheet(const OoxmlPackage& package, const std::string& part, const WorkbookParts& parts, Sheet& sheet) {
  WorksheetReader(package, part, parts, sheet).read();
}

}  // namespace vok::workbook
