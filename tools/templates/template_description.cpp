/*
 * Turns the lines of a template description into a workbook held in memory. read_description loads
 * the bytes and parse_description passes them to apply_text, which cuts them into lines, follows
 * includes and hands the other lines to apply_line. That looks the keyword up in kInstructions and
 * calls its handler, which takes its words from a Words and changes the Builder. The Builder is
 * shared by the description and its includes, so a sheet must be opened before lines that need
 * one. Handlers complain with std::invalid_argument, and apply_text adds the path and the line
 * number.
 */
#include "tools/templates/template_description.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "platform/files/confine.h"
#include "platform/workbook/utf8_text.h"
#include "tools/datagen_source.h"
#include "tools/templates/template_words.h"

namespace vok::templates {
namespace {

namespace fs = std::filesystem;
using workbook::CellRange;
using workbook::Style;

// Returns a view into `s`, so it lives no longer than the text behind it. For "  ab " the first
// kept position is 2 and the last is 3, which gives a length of 3 - 2 + 1 = 2. A text of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The words of one line after its keyword, taken one by one as its instruction reads them.
class Words {
 public:
  // Both views must outlive this object: `rest` points into the line being applied, `usage` into
  // the static instruction table. rest_ is trimmed here and after every word taken, and the other
  // methods rely on that.
  Words(std::string_view rest, std::string_view usage) : rest_(trimmed(rest)), usage_(usage) {}

  std::string_view keyword() const { return usage_.substr(0, usage_.find(' ')); }

  std::string_view word() {
    const std::optional<std::string_view> w = optional_word();
    if (!w) too_few();
    return *w;
  }

  // The line's last word, taken from its end.
  std::string_view last_word() {
    if (rest_.empty()) too_few();
    // rest_ never ends in a blank, so the last blank found stands right before the last word. With
    // no blank at all, the word is everything that is left.
    const size_t blank = rest_.find_last_of(" \t");
    const std::string_view w = blank == std::string_view::npos ? rest_ : rest_.substr(blank + 1);
    rest_ = trimmed(rest_.substr(0, rest_.size() - w.size()));
    return w;
  }

  std::optional<std::string_view> optional_word() {
    if (rest_.empty()) return std::nullopt;
    const size_t end = rest_.find_first_of(" \t");
    const std::string_view w = rest_.substr(0, end);
    // substr throws when it starts past the end, so the case where no blank follows the word has
    // to be told apart.
    rest_ = trimmed(end == std::string_view::npos ? std::string_view{} : rest_.substr(end));
    return w;
  }

  // The rest of the line; a pair of double quotes around it keeps the blanks inside them.
  std::string rest() {
    std::string_view r = rest_;
    if (r.empty()) too_few();
    // Marks the line as used up, so that a later end() finds nothing left over; restyle depends on
    // this after set_number_format.
    rest_ = {};
    // The size test keeps a lone quote as it stands instead of taking it for a pair. The emptiness
    // test above comes before the quotes are removed, so "" is the way to write an empty text.
    if (r.size() >= 2 && r.front() == '"' && r.back() == '"') r = r.substr(1, r.size() - 2);
    return std::string(r);
  }

  // Handlers whose last word is a single one call this before they change the sheet, so a line
  // with a word too many leaves the sheet as it was.
  void end() {
    if (const std::optional<std::string_view> w = optional_word())
      throw std::invalid_argument(fmt::format("'{}' is one word too many: write it as '{}'", *w, usage_));
  }

 private:
  [[noreturn]] void too_few() const {
    throw std::invalid_argument(fmt::format("too few words: write it as '{}'", usage_));
  }

  std::string_view rest_;
  std::string_view usage_;  // the instruction as its help shows it, keyword first
};

// The template as far as the lines read so far build it.
struct Builder {
  TemplateBook result;
  fs::path folder;    // the description's folder, where its caption lists lie
  int file_line = 0;  // the line of the "file" instruction; 0 before it
  // Points into result.book. add_sheet sets it anew whenever it adds a sheet, so it is the newest
  // one, also after the end of an include that opened it.
  workbook::Sheet* current = nullptr;
  int page_line = 0;  // the line of the current sheet's "page" instruction; 0 before it

  // Handlers that work on a sheet call this first, so a misplaced line is reported as such before
  // its words are looked at.
  workbook::Sheet& sheet(const Words& words) {
    if (!current) throw std::invalid_argument(fmt::format("'{}' comes before the first 'sheet' line", words.keyword()));
    return *current;
  }
};

// The dot may be neither the first nor the last character: "a.xlt" passes, while ".xlt", "a." and
// "a" are refused.
bool plain_file_name_with_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  return files::is_plain_file_name(name) && dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

// The rest of the line as a file name of Plantillas\.
std::string file_name(Words& w) {
  std::string name = w.rest();
  if (!plain_file_name_with_extension(name))
    throw std::invalid_argument(
        fmt::format("'{}' is no file name with an extension (and none of \\ / : * ? \" < > |)", name));
  return name;
}

// Line numbers start at 1, which lets 0 stand for "not seen yet" here and in parse_description.
void set_file(Builder& b, Words& w, int line) {
  if (b.file_line > 0) throw std::invalid_argument(fmt::format("a second 'file' line; the first is line {}", b.file_line));
  b.result.file_name = file_name(w);
  b.file_line = line;
}

void add_also(Builder& b, Words& w, int) { b.result.also_names.push_back(file_name(w)); }

void add_sheet(Builder& b, Words& w, int) {
  const std::string name = w.rest();
  if (b.result.book.find_sheet(name)) throw std::invalid_argument(fmt::format("a second sheet named '{}'", name));
  workbook::Sheet& sheet = b.result.book.add_sheet(name);
  // The book can hand back a sheet under another name than the one asked for. That is treated as a
  // mistake in the line, so a template never gets a silently renamed sheet.
  if (sheet.name() != name)
    throw std::invalid_argument(fmt::format("'{}' can't name a sheet (at most 31 characters, none of : \\ / ? * [ ])", name));
  b.current = &sheet;
  // The "page" line is allowed once per sheet, so the count starts afresh with the new one.
  b.page_line = 0;
}

void set_font(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  // The size is taken from the end because a font name may hold blanks: "font Times New Roman 8"
  // gives 8 here and leaves "Times New Roman" for rest().
  const double size = read_number(w.last_word());
  const std::string name = w.rest();
  if (size < 1 || size > 409) throw std::invalid_argument(fmt::format("a font can't be {} points (1 to 409)", size));
  sheet.edit_sheet([name, size](Style& s) {
    s.font_name = name;
    s.font_size = size;
  });
}

void set_width(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const auto [first, last] = read_columns(w.word());
  const double characters = read_number(w.word());
  w.end();
  sheet.set_column_width(first, last, characters);
}

void set_height(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const auto [first, last] = read_rows(w.word());
  const double points = read_number(w.word());
  w.end();
  // Heights are set row by row: "11:13 45" sets rows 11, 12 and 13, and a plain "11" gives first
  // == last and one round. read_rows caps the last row, so the counter can't wrap.
  for (uint32_t row = first; row <= last; ++row) sheet.set_row_height(row, points);
}

void set_text(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange cell = read_cell(w.word());
  sheet.set_text(cell.first_row, cell.first_column, w.rest());
}

// "captions CELL STEP FILE": each line of the caption list FILE (beside the description; "#"
// lines and blank lines skipped) from CELL down, one every STEP rows; the "|"-separated parts
// of a line go into the rows below one another, so several templates share one list.
void set_captions(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange cell = read_cell(w.word());
  const double step = read_number(w.word());
  // read_number accepts fractions, so 2.5 passes the range test and is refused by the comparison
  // with its floor. The cast to a row count below then loses nothing.
  if (!(step >= 1 && step <= 100) || step != std::floor(step))
    throw std::invalid_argument("the step is a whole number of rows from 1 to 100");
  const std::string name = w.rest();
  if (!files::is_plain_file_name(name)) throw std::invalid_argument(fmt::format("'{}' is no plain file name", name));
  std::ifstream in(b.folder / name, std::ios::binary);
  if (!in) throw std::invalid_argument(fmt::format("the caption list '{}' is missing or can't be read", name));
  uint32_t row = cell.first_row;
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (!workbook::is_valid_utf8(text)) throw std::invalid_argument(fmt::format("'{}' holds a line that is not UTF-8", name));
    // `at` walks down through the parts of one line while `row` stays at its top. With B5 and step
    // 3, a first line "Uno|Dos" fills B5 and B6, and the next line starts at B8.
    uint32_t at = row;
    for (size_t begin = 0; begin <= text.size(); ++at) {
      // Without a further bar the end of the text closes the last part; `begin` then becomes size
      // + 1 and ends the loop. A text that ends in a bar still gets one last, empty part, because
      // begin == size is let through.
      const size_t bar = std::min(text.find('|', begin), text.size());
      sheet.set_text(at, cell.first_column, trimmed(text.substr(begin, bar - begin)));
      begin = bar + 1;
    }
    // Moves by the step whatever the number of parts, so captions keep their distance even when
    // some have fewer parts. Skipped comment and blank lines don't get here and take up no rows.
    row += static_cast<uint32_t>(step);
  }
}

void set_number(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange cell = read_cell(w.word());
  const double value = read_number(w.word());
  w.end();
  sheet.set_number(cell.first_row, cell.first_column, value);
}

void set_formula(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange cell = read_cell(w.word());
  // The shown value stands before the formula because the formula is the rest of the line and may
  // hold blanks.
  const double value = read_number(w.word());
  const std::string formula = w.rest();
  if (!formula.starts_with('=')) throw std::invalid_argument(fmt::format("'{}' is no formula: it begins with '='", formula));
  sheet.set_formula(cell.first_row, cell.first_column, formula, value);
}

void merge(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange range = read_range(w.word());
  w.end();
  // Compares corners instead of looking for a colon, so "A3:A3" is refused just like "A3".
  if (range.first_row == range.last_row && range.first_column == range.last_column)
    throw std::invalid_argument(fmt::format("'{}' is one cell: a merge needs a block", range.address()));
  sheet.merge(range);
}

// An instruction that changes the style of a block: its range, then what `read` makes of the
// words after it.
template <class Read>
void restyle(Builder& b, Words& w, Read&& read) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange range = read_range(w.word());
  // `read` takes its words now and returns an edit that carries the values it read. A bad colour
  // or a surplus word therefore throws before edit_style touches a cell.
  workbook::StyleEdit edit = read(w);
  w.end();
  sheet.edit_style(range, edit);
}

// The inner function ignores its words, so whatever follows the range is left for end() in restyle
// to refuse.
void set_bold(Builder& b, Words& w, int) {
  restyle(b, w, [](Words&) { return [](Style& s) { s.bold = true; }; });
}

void set_italic(Builder& b, Words& w, int) {
  restyle(b, w, [](Words&) { return [](Style& s) { s.italic = true; }; });
}

void set_wrap(Builder& b, Words& w, int) {
  restyle(b, w, [](Words&) { return [](Style& s) { s.wrap = true; }; });
}

void set_color(Builder& b, Words& w, int) {
  // The colour is read while the outer function runs and is captured by value, so the edit doesn't
  // depend on the line's text any more.
  restyle(b, w, [](Words& words) { return [c = read_color(words.word())](Style& s) { s.font_color = c; }; });
}

void set_fill(Builder& b, Words& w, int) {
  restyle(b, w, [](Words& words) { return [c = read_color(words.word())](Style& s) { s.fill = c; }; });
}

void set_align(Builder& b, Words& w, int) {
  restyle(b, w, [](Words& words) { return [a = read_horizontal(words.word())](Style& s) { s.horizontal = a; }; });
}

void set_valign(Builder& b, Words& w, int) {
  restyle(b, w, [](Words& words) { return [a = read_vertical(words.word())](Style& s) { s.vertical = a; }; });
}

void set_number_format(Builder& b, Words& w, int) {
  restyle(b, w, [](Words& words) { return [f = words.rest()](Style& s) { s.number_format = f; }; });
}

// Doesn't go through restyle: a border is set by edge of the whole block, not as one style change
// for its cells.
void set_border(Builder& b, Words& w, int) {
  workbook::Sheet& sheet = b.sheet(w);
  const CellRange range = read_range(w.word());
  const std::vector<workbook::RangeEdge> edges = read_edges(w.word());
  workbook::Border line{.style = read_border_style(w.word())};
  // Without a fourth word the line keeps the default colour of a Border.
  if (const std::optional<std::string_view> color = w.optional_word()) line.color = read_color(*color);
  w.end();
  // One call per edge: "all" makes six, "outline" four. The words are all checked by now, so a bad
  // one can't leave half of the edges drawn.
  for (const workbook::RangeEdge edge : edges) sheet.set_border(range, edge, line);
}

// Pages across or down for "fit": a whole number, 0 for as many as it takes.
uint16_t read_page_count(std::string_view word) {
  const double pages = read_number(word);
  // The range is tested before the cast, since converting a double that doesn't fit into uint16_t
  // is undefined behaviour.
  if (!(pages >= 0 && pages <= 32767) || pages != std::floor(pages))
    throw std::invalid_argument(fmt::format("'{}' is no number of pages (a whole number from 0 to 32767)", word));
  return static_cast<uint16_t>(pages);
}

uint16_t read_print_scale(std::string_view word) {
  const double percent = read_number(word);
  if (!(percent >= workbook::kMinPrintScale && percent <= workbook::kMaxPrintScale) || percent != std::floor(percent))
    throw std::invalid_argument(fmt::format("'{}' is no print scale (a whole percentage from {} to {})", word,
                                            workbook::kMinPrintScale, workbook::kMaxPrintScale));
  return static_cast<uint16_t>(percent);
}

// "page ORIENTATION" and the options after it, in any order, each at most once; a sheet
// both fitted and scaled would print by the fitting alone, so the two exclude each other.
void set_page(Builder& b, Words& w, int line) {
  workbook::Sheet& sheet = b.sheet(w);
  if (b.page_line > 0)
    throw std::invalid_argument(fmt::format("a second 'page' line for sheet '{}'; the first is line {}", sheet.name(), b.page_line));
  workbook::PageSetup page{.orientation = read_orientation(w.word())};
  // Holds the option names met so far, each between blanks, so the search matches whole names and
  // not parts of others. The values after an option are not recorded: "fit 1 0 center" leaves "
  // fit  center ".
  std::string seen;
  while (const std::optional<std::string_view> option = w.optional_word()) {
    if (seen.find(fmt::format(" {} ", *option)) != std::string::npos)
      throw std::invalid_argument(fmt::format("'{}' is given twice", *option));
    seen += fmt::format(" {} ", *option);
    if (*option == "fit") {
      // Across comes first, then down: "fit 1 0" means one page wide and as many pages long as
      // needed.
      page.fit_width = read_page_count(w.word());
      page.fit_height = read_page_count(w.word());
    } else if (*option == "titles") {
      std::tie(page.title_first_row, page.title_last_row) = read_rows(w.word());
    } else if (*option == "columns") {
      std::tie(page.title_first_column, page.title_last_column) = read_columns(w.word());
    } else if (*option == "scale") {
      page.scale = read_print_scale(w.word());
    } else if (*option == "margins") {
      // The order of this list is the order of the words on the line: "margins 0.4 0.4 0.6 0.6"
      // sets left and right to 0.4, top and bottom to 0.6.
      for (double* margin : {&page.margins.left, &page.margins.right, &page.margins.top, &page.margins.bottom})
        *margin = read_number(w.word());
    } else if (*option == "center") {
      page.center_horizontally = true;
    } else if (*option == "paper") {
      page.paper = read_paper(w.word());
    } else {
      throw std::invalid_argument(fmt::format("'{}' is no page option: paper, fit, scale, titles, columns, margins, center", *option));
    }
  }
  // Tested after the loop because the options come in any order, so neither branch could know of
  // the other. A scale of 0 stands for none given.
  if (page.fits_to_pages() && page.scale != 0)
    throw std::invalid_argument("'fit' and 'scale' exclude each other: a sheet fitted to pages prints by the fitting alone");
  // The setup is handed over whole once every option has been read, so a mistake in a late option
  // leaves the sheet without a partial one.
  sheet.set_page_setup(page);
  b.page_line = line;
}

// `usage` serves three ends: its first word is the keyword that lines are matched against, the
// whole is quoted in messages about too few or too many words, and Words::keyword() names the
// instruction by it.
struct Instruction {
  std::string_view usage;  // keyword first
  // set_file and set_page keep the line number to name the first line when a second one turns up;
  // the other handlers ignore it.
  void (*apply)(Builder&, Words&, int line);
};

// A new instruction needs a handler and a row here; the lookup and the messages follow from the
// row. "include" has no row, because apply_text handles it with the path and depth that handlers
// don't get.
constexpr Instruction kInstructions[] = {
    {"file NAME.EXT", set_file},
    {"sheet NAME", add_sheet},
    {"font NAME SIZE", set_font},
    {"width COLUMNS CHARACTERS", set_width},
    {"height ROWS POINTS", set_height},
    {"text CELL TEXT", set_text},
    {"number CELL NUMBER", set_number},
    {"formula CELL VALUE =FORMULA", set_formula},
    {"merge RANGE", merge},
    {"bold RANGE", set_bold},
    {"italic RANGE", set_italic},
    {"wrap RANGE", set_wrap},
    {"color RANGE COLOUR", set_color},
    {"fill RANGE COLOUR", set_fill},
    {"align RANGE HORIZONTAL", set_align},
    {"valign RANGE VERTICAL", set_valign},
    {"numfmt RANGE FORMAT", set_number_format},
    {"border RANGE EDGES STYLE [COLOUR]", set_border},
    {"page ORIENTATION [paper PAPER] [fit ACROSS DOWN | scale PERCENT] [titles ROWS] [columns COLUMNS] [margins LEFT RIGHT TOP "
     "BOTTOM] [center]",
     set_page},
    {"captions CELL STEP FILE", set_captions},
    {"also NAME.EXT", add_also},
};

// The match is exact, capitals included. The list of known names grows along the way and is
// complete just when no row matched, which is when the message needs it.
const Instruction& instruction(std::string_view keyword) {
  std::string known;
  for (const Instruction& i : kInstructions) {
    const std::string_view name = i.usage.substr(0, i.usage.find(' '));
    if (name == keyword) return i;
    known += fmt::format("{}{}", known.empty() ? "" : ", ", name);
  }
  throw std::invalid_argument(fmt::format("'{}' is no instruction: {}", keyword, known));
}

void apply_line(Builder& b, std::string_view line, int number) {
  if (!workbook::is_valid_utf8(line)) throw std::invalid_argument("the line is not UTF-8 text");
  const std::string_view text = trimmed(line);
  // A '#' makes a comment only at the start of the line; later on it belongs to the instruction,
  // as in "fill A11:P12 #D9E1F2".
  if (text.empty() || text.front() == '#') return;
  const size_t end = text.find_first_of(" \t");
  const Instruction& i = instruction(text.substr(0, end));
  // For "merge A3:P3" the keyword ends at position 5 and Words gets " A3:P3", which it trims. A
  // keyword standing alone gives an empty rest, so its handler reports too few words.
  Words words(end == std::string_view::npos ? std::string_view{} : text.substr(end), i.usage);
  i.apply(b, words, number);
}

// An "include NAME" line: the lines of the file NAME beside the description, applied where
// it stands, so that templates that share captions read them from one source.
constexpr std::string_view kInclude = "include ";
// The description itself has depth 0, so a chain of four includes is read and a fifth is refused.
// This also stops a file that includes itself.
constexpr int kIncludeDepth = 4;

// Declared ahead because include_file and apply_text call each other.
void apply_text(Builder& b, std::string_view text, const fs::path& path, int depth);

// `from` and `number` are the place of the include line and are used for mistakes in that line
// itself. Mistakes inside the included file are reported by apply_text under its own path, with
// lines counted from 1 again.
void include_file(Builder& b, std::string_view name, const fs::path& from, int number, int depth) {
  if (depth >= kIncludeDepth) throw datagen::SourceError(from, number, "includes nest too deep");
  if (!files::is_plain_file_name(name))
    throw datagen::SourceError(from, number, fmt::format("'{}' is no plain file name", name));
  const fs::path path = from.parent_path() / std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw datagen::SourceError(from, number, fmt::format("the included file {} is missing", name));
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  apply_text(b, text, path, depth + 1);
}

void apply_text(Builder& b, std::string_view text, const fs::path& path, int depth) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // editors on Windows add a BOM
  for (int number = 1; !text.empty(); ++number) {
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // Takes off at least one character each round, so the loop ends. A last line without a newline
    // is handled like the others, and a newline at the very end doesn't start another line.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    // trimmed() strips blanks and tabs but not a carriage return, which would otherwise end up in
    // the last word or text of a line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (trimmed(line).starts_with(kInclude)) {
      // Stands outside the try below: an error from here already carries its own path and line and
      // must not be wrapped with those of the include line.
      include_file(b, trimmed(trimmed(line).substr(kInclude.size())), path, number, depth);
      continue;
    }
    // The handlers know what is wrong but not where. std::invalid_argument is a std::logic_error,
    // so their complaints get the path and line here, while exceptions of other kinds pass through
    // unchanged.
    try {
      apply_line(b, line, number);
    } catch (const std::logic_error& e) {  // the readers' and the model's complaints about one line
      throw datagen::SourceError(path, number, e.what());
    }
  }
}

}  // namespace

TemplateBook parse_description(std::string_view text, const fs::path& path) {
  Builder b;
  b.folder = path.parent_path();
  apply_text(b, text, path, 0);
  // Checked after all lines are read, since the "file" and "sheet" lines may stand anywhere, even
  // in an include.
  if (b.file_line == 0) throw datagen::SourceError(path, 0, "no 'file' line names the template's file");
  if (b.result.book.sheet_count() == 0) throw datagen::SourceError(path, 0, "no 'sheet' line: a template needs a sheet");
  // The move is needed: `b.result` is a member, not a local variable, so a plain return would copy
  // it.
  return std::move(b.result);
}

TemplateBook read_description(const fs::path& path) {
  // Binary mode leaves the bytes as they are on every platform; apply_text deals with the BOM and
  // the carriage returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw datagen::SourceError(path, 0, "the file is missing or can't be read");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw datagen::SourceError(path, 0, "the file can't be read");
  return parse_description(text, path);
}

}  // namespace vok::templates
