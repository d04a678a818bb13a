// Workbook files read into the model: ours written back, one made by another program
// (Debian's python3-openpyxl), parts as other writers lay them out, and files that can't be read.

#include "platform/workbook/template_reader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/process.h"
#include "platform/workbook/cell_reference.h"
#include "platform/workbook/xls_writer.h"
#include "platform/workbook/xlsx_writer.h"
#include "tests/platform/workbook/python_read_back.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;

// Gives the style as its number and the colour as six hex digits or "auto". Colours are thus
// compared by what they show: a palette colour and the same RGB value give the same text.
std::string describe(const Border& b) {
  return fmt::format("{}/{}", static_cast<int>(b.style), b.color.automatic() ? "auto" : fmt::format("{:06X}", b.color.rgb()));
}

// Styles are compared through this text, which also makes a mismatch readable in the failure
// message. A field added to Style has to be added here too, or the comparisons in these tests will
// not notice when it is lost.
std::string describe(const Style& s) {
  const auto color = [](Color c) { return c.automatic() ? std::string("auto") : fmt::format("{:06X}", c.rgb()); };
  return fmt::format("font '{}' {} b{} i{} {} h{} v{} indent {} wrap{} fmt '{}' L {} R {} T {} B {} fill {}", s.font_name,
                     s.font_size, s.bold, s.italic, color(s.font_color), static_cast<int>(s.horizontal),
                     static_cast<int>(s.vertical), s.indent, s.wrap, s.number_format, describe(s.left),
                     describe(s.right), describe(s.top), describe(s.bottom), color(s.fill));
}

// A sheet without a page setup gives "none", which differs from the text of a setup whose values
// are all defaults. The page setup cases below rely on that difference.
std::string describe(const std::optional<PageSetup>& p) {
  if (!p) return "none";
  return fmt::format("paper {} {} fit {}x{} scale {} titles {}:{} columns {}:{} margins {} {} {} {}{}", p->paper,
                     p->orientation == PageOrientation::landscape ? "landscape" : "portrait", p->fit_width,
                     p->fit_height, p->scale, p->title_first_row, p->title_last_row, p->title_first_column,
                     p->title_last_column, p->margins.left, p->margins.right, p->margins.top, p->margins.bottom,
                     p->center_horizontally ? " centred" : "");
}

// A cell holds its style as a number that has a meaning in its own book, so both books are passed
// and each number is looked up where it belongs. Numbers are compared exactly: 0.1 or 1e-9 has to
// come back from its decimal text as the same double.
void expect_same_cell(const Workbook& want_book, const CellView& want, const Workbook& got_book, const CellView& got) {
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.number, want.number);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.formula, want.formula);
  EXPECT_EQ(describe(got_book.styles().style(got.style)), describe(want_book.styles().style(want.style)));
}

// Equal as far as a file shows: values, each cell's and column's look, merges, widths,
// hidden columns, heights and the page setup.
void expect_same_workbook(const Workbook& want, const Workbook& got) {
  // Sheets count from 1. A differing count ends this helper here, because the loop would ask one
  // book for a sheet it does not have; the calling test itself goes on.
  ASSERT_EQ(got.sheet_count(), want.sheet_count());
  for (size_t i = 1; i <= want.sheet_count(); ++i) {
    const Sheet& w = want.sheet(i);
    const Sheet& g = got.sheet(i);
    SCOPED_TRACE(w.name());
    EXPECT_EQ(g.name(), w.name());
    EXPECT_EQ(describe(g.page_setup()), describe(w.page_setup()));
    // The order of merges is not part of the comparison, so copies of both lists are sorted.
    // Sorting by address text puts A10 before A2, which does no harm as both lists are ordered by
    // the same rule.
    std::vector<CellRange> want_merges = w.merges(), got_merges = g.merges();
    const auto by_address = [](const CellRange& a, const CellRange& b) { return a.address() < b.address(); };
    std::sort(want_merges.begin(), want_merges.end(), by_address);
    std::sort(got_merges.begin(), got_merges.end(), by_address);
    EXPECT_EQ(got_merges, want_merges);
    // Columns can carry a width, a format or the hidden flag without holding a cell. In the first
    // sheet of written_book the cells end at column 7 while widths and hidden columns run on to
    // column 11, so the loop goes to the furthest column that either sheet uses or has set.
    for (uint32_t c = 1; c <= std::max({w.last_set_column(), w.last_column(), g.last_set_column(), g.last_column()}); ++c) {
      SCOPED_TRACE("column " + std::to_string(c));
      EXPECT_EQ(g.column_width(c), w.column_width(c));
      EXPECT_EQ(g.column_hidden(c), w.column_hidden(c));
      EXPECT_EQ(describe(got.styles().style(g.column_style(c))), describe(want.styles().style(w.column_style(c))));
    }
    const uint32_t columns = std::max(w.last_column(), g.last_column());
    // Both loops run to the larger extent of the two sheets. A cell that one book has and the
    // other lacks then shows up as a difference against an empty cell, whichever side it is on.
    for (uint32_t r = 1; r <= std::max(w.last_row(), g.last_row()); ++r) {
      EXPECT_EQ(g.row_height(r), w.row_height(r)) << "row " << r;
      for (uint32_t c = 1; c <= columns; ++c) {
        SCOPED_TRACE(cell_address(r, c));
        expect_same_cell(want, w.cell(r, c), got, g.cell(r, c));
      }
    }
  }
}

// One cell as a test wants it, at "A1" of the first sheet.
struct WantedCell {
  const char* cell;
  CellKind kind;
  double number;
  std::string text, formula;
  // A reference, so the Style has to outlive the list of wanted cells. The tests name each style
  // as a local variable before they build the list.
  const Style& style;
};

void expect_cells(const Workbook& book, const std::vector<WantedCell>& wanted) {
  const Sheet& s = book.sheet(1);
  for (const WantedCell& w : wanted) {
    SCOPED_TRACE(w.cell);
    // The address is parsed into a row and a column, both counted from 1. One that does not parse
    // ends the helper, leaving the rest of the list unchecked.
    const std::optional<CellReference> at = parse_cell_reference(w.cell);
    ASSERT_TRUE(at);
    const CellView got = s.cell(at->row, at->column);
    EXPECT_EQ(got.kind, w.kind);
    EXPECT_EQ(got.number, w.number);
    EXPECT_EQ(got.text, w.text);
    EXPECT_EQ(got.formula, w.formula);
    EXPECT_EQ(describe(book.styles().style(got.style)), describe(w.style));
  }
}

// Writes a zip holding `parts` (name, content) at `path`.
void write_package(const fs::path& path, const std::map<std::string, std::string>& parts) {
  int err = 0;
  // ZIP_TRUNCATE empties a file already at this path, so the tests that loop over cases can write
  // each package under the same name.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, content] : parts) {
    // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees it
    // and reads it as late as zip_close. The strings in `parts` therefore have to stay alive and
    // unchanged until then, which the reference held by the caller's map ensures.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0) << name;
  }
  // The archive is written to disk by this call, so errors in reading the sources or writing the
  // file come out here and not at zip_file_add.
  ASSERT_EQ(zip_close(archive), 0);
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary that is closed at the end of this statement, so the file is complete
  // when the function returns. Binary mode keeps the bytes as they are given.
  std::ofstream(path, std::ios::binary) << bytes;
}

// What the report writers put into a book, and what a template holds: every kind of value,
// a sheet font, merges, fills, borders, number formats, widths, hidden columns, heights,
// page setups.
Workbook written_book() {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  // This sets the font of the sheet as a whole, so the cells formatted further down build on
  // Tahoma 8. The later sheets of the book keep the default.
  s.edit_sheet([](Style& st) {
    st.font_name = "Tahoma";
    st.font_size = 8;
  });
  s.set_text(1, 1, "TITULO");
  s.merge({1, 1, 1, 4});
  s.edit_style({1, 1, 1, 4}, [](Style& st) {
    st.horizontal = HorizontalAlign::center;
    st.vertical = VerticalAlign::center;
    st.bold = true;
    st.italic = true;
    st.font_color = Color::palette(3);
    st.wrap = true;
  });
  s.set_row_height(1, 20.25);
  // A text that begins with "=" has to come back as text and not turn into a formula.
  s.set_text(2, 1, "=no es fórmula");
  // In Office Open XML "_x0041_" is an escape for the letter A. As a literal text it has to be
  // escaped by the writer, or it would read back as "A". The quotes, the angle brackets and the
  // ampersand need XML escaping.
  s.set_text(2, 2, "_x0041_ \"citado\" <&>");
  s.set_text(2, 4, "Peña\ttab\nlínea");
  s.set_date(3, 1, 2019, 3, 5);
  // The first day of the 1900 count. It lies before 29 February 1900, a day that spreadsheets
  // count although it did not exist, so the days on either side of it are converted differently.
  s.set_date(3, 2, 1900, 1, 1);
  s.set_boolean(3, 3, true);
  s.set_boolean(3, 4, false);
  s.set_number(4, 1, -1234.5678);
  s.set_number(4, 2, 1e-9);
  s.set_number(4, 3, 0.1);
  s.set_formula(5, 1, "=SUM(A4:C4)", -1234.4678);
  s.set_formula_text(5, 2, "=\"a\"&\"b\"", "ab");
  // The result 0 is not A5 * 2, which would be -2468.9356. The result handed in has to be stored
  // and read back, and nothing may calculate it anew.
  s.set_formula(5, 3, "=A5*2", 0);
  s.set_text(6, 2, "dos filas");
  // The merge covers B6:C8, three rows and two columns, with its text in the top left cell.
  s.merge({6, 2, 8, 3});
  const BorderStyle lines[] = {BorderStyle::thin,   BorderStyle::medium,      BorderStyle::thick, BorderStyle::dotted,
                               BorderStyle::dashed, BorderStyle::double_line, BorderStyle::hair};
  // Each of the seven columns takes one border style, on its left edge with the default colour and
  // on its bottom edge with an RGB colour. Column c uses lines[c - 1], so the loop's end and the
  // length of the array have to change together.
  for (uint32_t c = 1; c <= 7; ++c) {
    s.set_number(10, c, c);
    s.set_border(CellRange::cell(10, c), RangeEdge::left, {lines[c - 1]});
    s.set_border(CellRange::cell(10, c), RangeEdge::bottom, {lines[c - 1], Color::rgb(0x123456)});
  }
  s.edit_style({9, 1, 9, 3}, [](Style& st) { st.fill = Color::palette(33); });
  // Black is 0 as a number, yet it is a fill. It has to come back as "000000" and not as "auto",
  // the text for a colour that is not set.
  s.edit_style(CellRange::cell(9, 4), [](Style& st) { st.fill = Color::rgb(0); });
  s.edit_style(CellRange::cell(4, 1), [](Style& st) { st.number_format = "#,##0.00;[Red]-#,##0.00"; });
  s.edit_style(CellRange::cell(4, 2), [](Style& st) { st.number_format = "0.00E+00"; });
  s.edit_style(CellRange::cell(4, 3), [](Style& st) {
    st.number_format = "0%";
    st.horizontal = HorizontalAlign::left;
    st.indent = 2;
  });
  // This format belongs to whole columns. Cells of columns 5 and 6 that were never set take part
  // in the comparison too, since expect_same_workbook looks at the column's style and at each cell
  // up to the last one used.
  s.edit_columns(5, 6, [](Style& st) { st.number_format = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ "; });
  // The widths cover the awkward values: half a character, a fraction that is not a whole number
  // of characters, zero, and 255, the widest column Excel allows. Files store widths with the
  // padding included, so each is converted on writing and again on reading and has to end at the
  // same number.
  s.set_column_width(1, 1, 0.5);
  s.set_column_width(2, 2, 40);
  s.set_column_width(3, 4, 10.29);
  s.set_column_width(8, 8, 0);
  s.set_column_width(9, 9, 255);
  s.set_column_width(10, 10, 12);
  s.set_column_hidden(10, 11, true);  // one with a width, one with the default
  s.set_row_height(12, 409);
  s.set_page_setup({.paper = kPaperA4,
                    .orientation = PageOrientation::landscape,
                    .fit_width = 1,
                    .title_first_row = 11,
                    .title_last_row = 12,
                    .margins = {0.4, 0.4, 0.6, 0.6},
                    .center_horizontally = true});

  book.add_sheet("Año ñandú").set_text(1, 1, "segunda");
  book.add_sheet("").set_page_setup({.fit_width = 2, .fit_height = 3, .title_first_row = 1, .title_last_row = 1});
  // This sheet has no page setup and must come back with none, although its neighbours on both
  // sides have one.
  book.add_sheet("O'Brien, sin página");
  // Print titles are stored as a formula that names the sheet, here 'O''Brien, 2'!$3:$4. The
  // apostrophe has to be doubled and the name quoted, and the comma inside the quotes must not be
  // taken for the one that separates title columns from title rows.
  book.add_sheet("O'Brien, 2").set_page_setup({.title_first_row = 3, .title_last_row = 4});
  // This page is set by a scale instead of fit counts and repeats both rows 15 to 16 and columns A
  // to D, so its titles are stored as two ranges in one name.
  book.add_sheet("Ancha").set_page_setup({.paper = kPaperA3,
                                          .orientation = PageOrientation::landscape,
                                          .scale = 60,
                                          .title_first_row = 15,
                                          .title_last_row = 16,
                                          .title_first_column = 1,
                                          .title_last_column = 4});
  // Title columns without title rows: B alone is repeated, and the title rows have to stay unset.
  book.add_sheet("Solo columnas").set_page_setup({.scale = 75, .title_first_column = 2, .title_last_column = 2});
  return book;
}

TEST(TemplateReader, WhatOurWriterWroteReadsBackTheSame) {
  fixtures::TempFolder dir;
  const Workbook book = written_book();
  write_xlsx(dir / "Libro1.xlsx", book);
  expect_same_workbook(book, read_workbook(dir / "Libro1.xlsx"));
}

// A template under the name its report looks for, told by its content; reading leaves it as it was.
TEST(TemplateReader, AnOfficeOpenXmlFileUnderAnotherExtensionReadsAndStaysUnchanged) {
  fixtures::TempFolder dir;
  const Workbook book = written_book();
  write_xlsx(dir / "Libro1.xlsx", book);
  fs::rename(dir / "Libro1.xlsx", dir / "Reporte_Dengue.XLT");
  // The contents and the time are taken after the renaming and before the reading, so a difference
  // found below can come from read_workbook alone.
  const std::string before = read_file(dir / "Reporte_Dengue.XLT");
  const auto modified = fs::last_write_time(dir / "Reporte_Dengue.XLT");
  expect_same_workbook(book, read_workbook(dir / "Reporte_Dengue.XLT"));
  EXPECT_EQ(read_file(dir / "Reporte_Dengue.XLT"), before);
  EXPECT_EQ(fs::last_write_time(dir / "Reporte_Dengue.XLT"), modified);
}

// The smallest package, with one worksheet `sheet_data` and the styles below.
std::map<std::string, std::string> package_parts(const std::string& sheet_data, const std::string& extra = "") {
  // The parts mix the layouts a reader has to accept. Workbook and styles use the prefix x:, while
  // the sheet and the shared strings use a default namespace. The sheet's target is absolute from
  // the root of the package, and the targets of the styles and strings are relative to xl/.
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // Cells choose their format with s, counted from 0 in cellXfs: 0 is plain Arial 10, 1 adds the
  // custom date format 164, 2 has the italic Calibri, theme colours, borders and built-in format
  // 14, and 3 has built-in format 20 and a palette fill. Shared strings count from 0 as well:
  // "uno", the text in two runs, and a single space. `extra` goes after sheetData, where merges
  // and the page elements belong.
  return {
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "</Relationships>"},
      {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + main + "\" xmlns:r=\"" + rel + "\"><x:workbookPr/>"
                          "<x:sheets><x:sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "</Relationships>"},
      {"xl/styles.xml",
       "<x:styleSheet xmlns:x=\"" + main + "\"><x:numFmts><x:numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></x:numFmts>"
       "<x:fonts><x:font><x:sz val=\"10\"/><x:name val=\"Arial\"/></x:font>"
       "<x:font><x:b val=\"0\"/><x:i/><x:color theme=\"1\" tint=\"0.5\"/><x:sz val=\"11\"/><x:name val=\"Calibri\"/></x:font>"
       "</x:fonts>"
       "<x:fills><x:fill><x:patternFill patternType=\"none\"/></x:fill><x:fill><x:patternFill patternType=\"gray125\"/></x:fill>"
       "<x:fill><x:patternFill patternType=\"solid\"><x:fgColor theme=\"4\" tint=\"-0.25\"/></x:patternFill></x:fill>"
       "<x:fill><x:patternFill patternType=\"solid\"><x:fgColor indexed=\"10\"/></x:patternFill></x:fill></x:fills>"
       "<x:borders><x:border/><x:border><x:start style=\"mediumDashDot\"><x:color indexed=\"64\"/></x:start>"
       "<x:top style=\"slantDashDot\"><x:color auto=\"1\"/></x:top></x:border></x:borders>"
       "<x:cellXfs><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
       "<x:xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
       "<x:xf numFmtId=\"14\" fontId=\"1\" fillId=\"2\" borderId=\"1\"><x:alignment horizontal=\"centerContinuous\"/></x:xf>"
       "<x:xf numFmtId=\"20\" fontId=\"0\" fillId=\"3\" borderId=\"0\"/></x:cellXfs></x:styleSheet>"},
      {"xl/sharedStrings.xml",
       "<sst xmlns=\"" + main + "\"><si><t>uno</t></si>"
       "<si><r><t>Peña </t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">y_x000D__x000A_ </t></r>"
       "<rPh><t>fonético</t></rPh></si><si><t> </t></si></sst>"},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData>" + sheet_data + "</sheetData>" + extra +
                                       "</worksheet>"},
  };
}

// What other writers put into a file, the spreadsheet above all: prefixed elements, shared
// strings with formatted runs and escapes, shared formulas, rows without numbers, theme and
// palette colours.
TEST(TemplateReader, PartsAsOtherWritersLayThemOutRead) {
  fixtures::TempFolder dir;
  // Cells without an address follow the one before them, so the three after A2 are B2, C2 and D2,
  // and the row without a number is row 3. The formula of A4 is shared over A4:B5, and the other
  // cells name just its index 0. B4 lies one column to the right, so A2 becomes B2 and C:C becomes
  // D:D while $B$2 stays; A5 lies one row down, so A2 becomes A3.
  write_package(dir / "otro.xlsx",
                package_parts("<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
                              "<c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"e\"><v>#N/A</v></c></row>"
                              "<row><c r=\"A3\" s=\"1\"><v>43529</v></c><c r=\"B3\" s=\"1\"><v>43529.5</v></c>"
                              "<c r=\"C3\" s=\"2\"><v>60</v></c><c r=\"D3\" s=\"3\"><v>0.5</v></c>"
                              "<c r=\"E3\" s=\"1\" t=\"d\"><v>2019-03-05</v></c></row>"
                              "<row r=\"4\" ht=\"40\"><c r=\"A4\"><f t=\"shared\" ref=\"A4:B5\" si=\"0\">A2+$B$2+SUM(C:C)</f>"
                              "<v>1</v></c><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>2</v></c>"
                              "<c r=\"C4\" t=\"str\"><f>\"a\"&amp;B4</f><v>a2</v></c>"
                              "<c r=\"D4\" t=\"b\"><f>A4&gt;0</f><v>1</v></c><c r=\"E4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                              "<c r=\"F4\"><f></f><v>5</v></c><c r=\"G4\" t=\"inlineStr\"><is><t>en línea</t></is></c></row>"
                              "<row r=\"5\"><c r=\"A5\"><f t=\"shared\" si=\"0\"/><v>3</v></c><c r=\"B5\" t=\"b\"><v>0</v></c>"
                              "</row>",
                              "<mergeCells><mergeCell ref=\"A2:B2\"/><mergeCell ref=\"C5\"/></mergeCells>"));
  const Workbook book = read_workbook(dir / "otro.xlsx");
  ASSERT_EQ(book.sheet_count(), 1u);
  const Sheet& s = book.sheet(1);

  Style arial;  // the file's first format is the sheet's
  arial.font_name = "Arial";
  arial.font_size = 10;
  Style date = arial;
  date.number_format = "dd/mm/yyyy";
  Style themed;
  themed.italic = true;
  // A tint of 0.5 moves the lightness halfway to white, from 0 to 0.5, which is 0x80 in each
  // channel.
  themed.font_color = Color::rgb(0x808080);  // black half tinted
  // The accent is 4F81BD and a tint of -0.25 keeps three quarters of its lightness, with hue and
  // saturation unchanged. Lightness follows the sum of the largest and smallest channel: 0xBD +
  // 0x4F = 268 becomes 0x92 + 0x37 = 201. Scaling each channel by 0.75 would give 3B for the first
  // one instead of 37.
  themed.fill = Color::rgb(0x376092);       // accent 1 a quarter darker
  // The cell names built-in format 14, for which the file holds no code. The reader supplies the
  // short date, and likewise "h:mm" for format 20 further down.
  themed.number_format = "dd/mm/yyyy";
  themed.horizontal = HorizontalAlign::center_across;
  // The file calls this edge "start", which is the left one. The model has no dash-dot lines, so
  // mediumDashDot here and slantDashDot at the top both become medium, and the colours indexed 64
  // and auto both leave the border's default colour.
  themed.left = {BorderStyle::medium};
  themed.top = {BorderStyle::medium};
  Style time = arial;
  time.number_format = "h:mm";
  time.fill = Color::rgb(0xFF0000);  // file palette entry 10 is the model's palette colour 3

  // The kind follows from value and format together: a whole day number under a date format is a
  // date, and the ISO text in E3 becomes the same day 43529. An error is kept as its text, in D2
  // as plain text and in E4 as a formula's result. A formula that gives a boolean counts as a
  // number, and the empty formula in F4 leaves a plain value. In B2 the runs are joined, the
  // escapes become CR and LF, and the phonetic text is dropped. H9 lies outside the data and has
  // the sheet's format.
  expect_cells(book, {
      {"A2", CellKind::text, 0, "uno", "", arial},
      {"B2", CellKind::text, 0, "Peña y\r\n ", "", arial},
      {"C2", CellKind::text, 0, " ", "", arial},
      {"D2", CellKind::text, 0, "#N/A", "", arial},
      {"A3", CellKind::date, 43529, "", "", date},
      {"B3", CellKind::number, 43529.5, "", "", date},  // a time of day keeps it a number
      {"C3", CellKind::number, 60, "", "", themed},     // 29 February 1900 was no day
      {"D3", CellKind::number, 0.5, "", "", time},
      {"E3", CellKind::date, 43529, "", "", date},
      {"A4", CellKind::formula_number, 1, "", "=A2+$B$2+SUM(C:C)", arial},
      {"B4", CellKind::formula_number, 2, "", "=B2+$B$2+SUM(D:D)", arial},
      {"A5", CellKind::formula_number, 3, "", "=A3+$B$2+SUM(C:C)", arial},
      {"C4", CellKind::formula_text, 0, "a2", "=\"a\"&B4", arial},
      {"D4", CellKind::formula_number, 1, "", "=A4>0", arial},
      {"E4", CellKind::formula_text, 0, "#DIV/0!", "=1/0", arial},
      {"F4", CellKind::number, 5, "", "", arial},
      {"G4", CellKind::text, 0, "en línea", "", arial},
      {"B5", CellKind::boolean, 0, "", "", arial},
      {"H9", CellKind::empty, 0, "", "", arial},
  });
  // The merge of the single cell C5 joins nothing and is left out.
  EXPECT_EQ(s.merges(), (std::vector<CellRange>{{2, 1, 2, 2}}));
  // Row 2 keeps its 30 because it is marked customHeight. Row 4 has a height without that mark,
  // which reads as 0, no height of its own.
  EXPECT_EQ(s.row_height(2), 30.0);
  EXPECT_EQ(s.row_height(4), 0.0);  // a height the spreadsheet fitted
}

// Page setups as other writers lay them out: attributes left out mean the file's defaults,
// print titles may name the sheet quoted or not and repeat columns beside rows or alone, and
// what the model does not hold leaves no page setup behind.
TEST(TemplateReader, PageSetupsAsOtherWritersLayThemOutRead) {
  // A sheet that states a page setup gets one even when its values are all defaults, and that
  // differs from std::nullopt. A paper code or scale that cannot be used falls back to its default
  // but still leaves a setup.
  const PageSetup defaults;
  // A fit height of 0 puts no limit on the number of pages downwards.
  const PageSetup wide{.orientation = PageOrientation::landscape, .fit_width = 1, .fit_height = 0};
  // fitToPage decides between the two ways to size a page. With it, a fit count left out means 1
  // and the scale is ignored, as in "one page wide", where 80 is dropped. Without it, the fit
  // counts are ignored and the scale holds. Print titles count for a sheet when localSheetId,
  // which starts at 0, points at it; a name for another sheet, one without localSheetId, or a
  // print area makes no setup.
  const struct {
    const char* what;
    std::string sheet_parts;  // elements of the worksheet
    std::string names;        // the workbook's defined names
    std::optional<PageSetup> wanted;
  } cases[] = {
      {"nothing", "", "", std::nullopt},
      {"the default margins only",
       "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>", "",
       std::nullopt},
      {"other margins", "<pageMargins left=\"0.25\" right=\"0.25\" top=\"1\" bottom=\"1\"/>", "",
       PageSetup{.margins = {0.25, 0.25, 1, 1}}},
      {"a paper size only", "<pageSetup paperSize=\"5\"/>", "", PageSetup{.paper = kPaperLegal}},
      {"a paper past the model's codes", "<pageSetup paperSize=\"300\"/>", "", defaults},
      {"fit counts left out", "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup orientation=\"landscape\"/>",
       "", PageSetup{.orientation = PageOrientation::landscape, .fit_width = 1, .fit_height = 1}},
      {"fit counts without fitToPage", "<pageSetup orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\"/>", "",
       PageSetup{.orientation = PageOrientation::landscape}},
      {"one page wide",
       "<sheetPr><pageSetUpPr fitToPage=\"true\"/></sheetPr>"
       "<pageSetup orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\" scale=\"80\"/>",
       "", wide},
      {"centred", "<printOptions horizontalCentered=\"1\" gridLines=\"1\"/>", "", PageSetup{.center_horizontally = true}},
      {"titles quoted", "", "<x:definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Hoja1'!$7:$8</x:definedName>",
       PageSetup{.title_first_row = 7, .title_last_row = 8}},
      {"titles beside columns", "<pageSetup orientation=\"landscape\"/>",
       "<x:definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Hoja1!$A:$B,Hoja1!$11:$12</x:definedName>",
       PageSetup{.orientation = PageOrientation::landscape,
                 .title_first_row = 11,
                 .title_last_row = 12,
                 .title_first_column = 1,
                 .title_last_column = 2}},
      {"a scale", "<pageSetup orientation=\"landscape\" scale=\"60\"/>", "",
       PageSetup{.orientation = PageOrientation::landscape, .scale = 60}},
      {"the full size stated", "<pageSetup scale=\"100\"/>", "", defaults},
      {"a scale past the spreadsheets' own", "<pageSetup scale=\"5\"/>", "", defaults},
      {"titles without $", "", "<x:definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Hoja1!3:3</x:definedName>",
       PageSetup{.title_first_row = 3, .title_last_row = 3}},
      {"columns only", "", "<x:definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Hoja1!$A:$A</x:definedName>",
       PageSetup{.title_first_column = 1, .title_last_column = 1}},
      {"another sheet's titles", "",
       "<x:definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">Otra!$1:$2</x:definedName>"
       "<x:definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Hoja1!$A$1:$D$9</x:definedName>"
       "<x:definedName name=\"_xlnm.Print_Titles\">Hoja1!$1:$2</x:definedName>",
       std::nullopt},
  };
  fixtures::TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> parts = package_parts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", c.sheet_parts);
    std::string& workbook = parts["xl/workbook.xml"];
    // The names go in just before the closing tag, after the list of sheets. They carry the prefix
    // x: because the workbook part declares its namespace under that prefix alone.
    if (!c.names.empty()) workbook.insert(workbook.find("</x:workbook>"), "<x:definedNames>" + c.names + "</x:definedNames>");
    write_package(dir / "plantilla.xltx", parts);
    // Comparing the descriptions covers the absent setup too, as the optional gives "none" when it
    // is empty.
    EXPECT_EQ(describe(read_workbook(dir / "plantilla.xltx").sheet(1).page_setup()), describe(c.wanted));
  }
}

TEST(TemplateReader, DaysOfA1904WorkbookAreMovedToThe1900Count) {
  fixtures::TempFolder dir;
  // The 1904 count starts 1462 days later than the 1900 count, so the file's 42067 has to read as
  // 42067 + 1462 = 43529.
  std::map<std::string, std::string> parts = package_parts("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42067</v></c></row>");
  std::string& workbook = parts["xl/workbook.xml"];
  // 15 is the length of the element being replaced, "<x:workbookPr/>", so a change to that element
  // in package_parts has to be followed here.
  workbook.replace(workbook.find("<x:workbookPr/>"), 15, "<x:workbookPr date1904=\"1\"/>");
  write_package(dir / "1904.xlsx", parts);
  const CellView cell = read_workbook(dir / "1904.xlsx").sheet(1).cell(1, 1);
  EXPECT_EQ(cell.kind, CellKind::date);
  EXPECT_EQ(cell.number, 43529);  // 2019-03-05
}

TEST(TemplateReader, UnreadableFilesGetAClearError) {
  fixtures::TempFolder dir;
  write_xlsx(dir / "bueno.xlsx", written_book());
  const std::string good = read_file(dir / "bueno.xlsx");
  // A file in the old binary format under a template's name. It is a real workbook, so it gets a
  // message about its format and not the one for files that are no workbook at all.
  PlainSheet legacy;
  legacy.rows = {{std::string("hola"), 1.0}};
  write_xls(dir / "Reporte.XLT", legacy);

  // The worksheet's compressed bytes with one changed.
  std::string damaged = good;
  // A zip entry starts with a local header of 30 fixed bytes, and the entry's name follows it. The
  // first place where the name is found is therefore 30 bytes past the start of the header.
  const size_t header = damaged.find("xl/worksheets/sheet1.xml") - 30;
  // Bytes 26 and 28 hold the low bytes of the lengths of the name and of the extra field, enough
  // while both are under 256. The name has 24 characters, so without an extra field the compressed
  // data starts at header + 54.
  const size_t data = header + 30 + static_cast<unsigned char>(damaged[header + 26]) +
                      static_cast<unsigned char>(damaged[header + 28]);
  // The XOR is certain to change the byte, whatever it was. The zip directory stays whole, so the
  // container opens and the fault appears when the sheet is unpacked, which is why the message has
  // to name that part.
  damaged[data + 40] = static_cast<char>(damaged[data + 40] ^ 0x55);
  write_bytes(dir / "dañado.xlsx", damaged);
  // The directory of a zip file stands at its end, so half a file has lost it and cannot be opened
  // as a container.
  write_bytes(dir / "cortado.xlsx", good.substr(0, good.size() / 2));
  write_bytes(dir / "texto.xlt", "Código;Descripción\n");
  write_bytes(dir / "vacio.xlsx", "");

  // `said` lists pieces the message has to contain, so the wording around them can change. The
  // last file, falta.xlsx, is not written anywhere above.
  struct Case {
    const char* file;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"Reporte.XLT", {"formato binario antiguo", "Excel 97-2003"}},
      {"cortado.xlsx", {"contenedor zip está dañado o incompleto"}},
      {"dañado.xlsx", {"xl/worksheets/sheet1.xml", "dañada"}},
      {"texto.xlt", {"no es un libro Office Open XML"}},
      {"vacio.xlsx", {"no es un libro Office Open XML"}},
      {"falta.xlsx", {"no se puede abrir el libro", "no existe el archivo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      read_workbook(dir / c.file);
      // Reached when read_workbook returns without throwing. An exception of a type other than
      // std::runtime_error is not caught here and fails the test through GoogleTest.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // The message has to open with the full path, so that a user with several workbooks can tell
      // which one is meant.
      EXPECT_TRUE(what.starts_with((dir / c.file).string() + ": ")) << what;
      for (const std::string& s : c.said) EXPECT_NE(what.find(s), std::string::npos) << what;
    }
  }
}

TEST(TemplateReader, DamagedPartsAreNamed) {
  struct Case {
    const char* what;
    // Each case edits the map of parts in place before it is written, so it can change a part,
    // replace it or remove it.
    std::function<void(std::map<std::string, std::string>&)> damage;
    std::string said;
  };
  const auto sheet_with = [](std::string data, std::string extra = "") {
    // The returned function runs after sheet_with has ended, so it holds copies of both strings.
    // It takes the worksheet from a newly built package and leaves the other parts of the case as
    // they were.
    return [data, extra](std::map<std::string, std::string>& parts) {
      parts["xl/worksheets/sheet1.xml"] = package_parts(data, extra)["xl/worksheets/sheet1.xml"];
    };
  };
  // Each value lies just outside what package_parts holds: strings run from 0 to 2, cell formats
  // from 0 to 3, fonts from 0 to 1, and XFE is the column after XFD, the last one. The two merges
  // share the cell B2. In "no font" the first fontId="1" belongs to cell format 2, and the error
  // is expected although no cell uses that format, so the styles are checked as a whole. That
  // replacement covers the 10 characters of the attribute.
  const Case cases[] = {
      {"not well-formed", sheet_with("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), "sheet1.xml: la parte no es XML bien formado"},
      {"no such string", sheet_with("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>7</v></c></row>"), "sheet1.xml: celda B1: no existe el texto compartido 7"},
      {"no number", sheet_with("<row r=\"1\"><c r=\"A1\"><v>1,5</v></c></row>"), "sheet1.xml: celda A1: \"1,5\" no es un número"},
      {"no format", sheet_with("<row r=\"1\"><c r=\"A1\" s=\"9\"/></row>"), "sheet1.xml: la celda A1 tiene el formato de celda 9"},
      {"outside", sheet_with("<row r=\"1\"><c r=\"XFE1\"/></row>"), "sheet1.xml: \"XFE1\" no es una celda"},
      {"no shared formula", sheet_with("<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"3\"/></c></row>"), "no existe la fórmula compartida 3"},
      {"overlap", sheet_with("", "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"B2:C3\"/></mergeCells>"), "se superpone"},
      {"margin", sheet_with("", "<pageMargins left=\"-1\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\"/>"),
       "sheet1.xml: una página no puede tener un margen de -1 pulgadas"},
      {"no sheet part", [](auto& parts) { parts.erase("xl/worksheets/sheet1.xml"); }, "xl/worksheets/sheet1.xml: falta la parte"},
      {"no font", [](auto& parts) { parts["xl/styles.xml"].replace(parts["xl/styles.xml"].find("fontId=\"1\""), 10, "fontId=\"5\""); },
       "xl/styles.xml: el formato de celda 2 nombra la fuente 5"},
      {"no workbook", [](auto& parts) { parts.erase("xl/workbook.xml"); }, "xl/workbook.xml: falta la parte"},
  };
  fixtures::TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, because the damage done by one would otherwise stay in the parts
    // of the next.
    std::map<std::string, std::string> parts = package_parts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    c.damage(parts);
    write_package(dir / "plantilla.xltx", parts);
    try {
      read_workbook(dir / "plantilla.xltx");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // The path comes first, and the name of the damaged part follows it in most of the expected
      // texts, so both the file and the place in it can be found.
      EXPECT_TRUE(what.starts_with((dir / "plantilla.xltx").string() + ": ")) << what;
      EXPECT_NE(what.find(c.said), std::string::npos) << what;
    }
  }
}

// A template made by another program, Debian's python3-openpyxl. (Its version writes texts
// as inline strings; the shared strings the spreadsheet writes are read above.)
constexpr const char* kMakeTemplate = R"py(
import datetime, sys
from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.styles.colors import Color
from openpyxl.worksheet.properties import PageSetupProperties
wb = Workbook()
ws = wb.active
ws.title = "Hoja1"
ws["A1"] = "REPORTE DE ACTIVIDADES"
ws.merge_cells("A1:D1")
ws["A1"].font = Font(name="Arial", size=12, bold=True)
ws["A1"].alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)
ws["A2"] = "Entidad:"
ws["A3"] = "Entidad:"
ws["B2"] = 12.5
ws["B2"].number_format = "0.00"
ws["B3"] = 1234
ws["B3"].number_format = "#,##0"
ws["C2"] = datetime.date(2019, 3, 5)
ws["C2"].number_format = "dd/mm/yyyy"
ws["C3"] = datetime.datetime(2019, 3, 5, 12, 0)
ws["C3"].number_format = "dd/mm/yyyy hh:mm"
ws["D2"] = True
ws["D3"] = "=SUM(B2:B3)"
ws["A4"] = "Total"
ws["A4"].font = Font(italic=True, color="FF0000")
ws["A4"].fill = PatternFill("solid", fgColor="FFFF00")
ws["B4"].fill = PatternFill("solid", fgColor=Color(theme=4))
ws["B4"].border = Border(left=Side(style="thin"), right=Side(style="medium", color="0000FF"),
                         top=Side(style="dashDot"), bottom=Side(style="double"))
ws["C4"].fill = PatternFill("gray125")
ws["C4"].alignment = Alignment(horizontal="left", indent=2)
ws["D4"] = 7
ws["D4"].number_format = "mm-dd-yy"
ws.column_dimensions["A"].width = 20
ws.column_dimensions["C"].hidden = True
ws.row_dimensions[4].height = 30
ws.page_setup.orientation = "landscape"
ws.page_setup.paperSize = ws.PAPERSIZE_A4
ws.page_setup.fitToWidth = 1
ws.page_setup.fitToHeight = 0
ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
ws.print_title_rows = "2:3"
ws.page_margins.left = 0.5
ws.print_options.horizontalCentered = True
wb.create_sheet("Datos")["A1"] = "Entidad:"
wb.save(sys.argv[1])
)py";

class OtherProgramsTemplate : public PythonReadBack {
 protected:
  // The base class imports the module named here before each test and skips the test when that
  // fails. The script is the one read_back runs to list a workbook.
  OtherProgramsTemplate() : PythonReadBack("openpyxl", VOK_READ_XLSX_SCRIPT) {}

  // Writes the Python source into the fixture's own folder and runs it with the target path as its
  // argument, which the script takes as sys.argv[1]. The file goes away with dir_, so the path is
  // good for the length of one test.
  fs::path make_template() {
    using namespace std::chrono_literals;
    write_bytes(dir_ / "make_template.py", kMakeTemplate);
    const fs::path made = dir_ / "Gral40b.xltx";
    // A failed run is recorded but does not stop the helper. The path is returned all the same,
    // and reading it then brings a second error after the first, which is the one to look at.
    EXPECT_EQ(files::run_and_wait({kPython, (dir_ / "make_template.py").string(), made.string()}, dir_.path(), 300s), 0);
    return made;
  }
};

TEST_F(OtherProgramsTemplate, ValuesAndStylesRead) {
  const Workbook book = read_workbook(make_template());
  ASSERT_EQ(book.sheet_count(), 2u);
  EXPECT_EQ(book.sheet(2).name(), "Datos");
  EXPECT_EQ(book.sheet(2).cell(1, 1).text, "Entidad:");
  // openpyxl's own margins are not the spreadsheet's, so they make a page setup too.
  EXPECT_EQ(describe(book.sheet(2).page_setup()), describe(PageSetup{.margins = {0.75, 0.75, 1, 1}}));
  const Sheet& s = book.sheet(1);
  EXPECT_EQ(s.name(), "Hoja1");

  Style title;
  title.font_name = "Arial";
  title.font_size = 12;
  title.bold = true;
  title.horizontal = HorizontalAlign::center;
  title.vertical = VerticalAlign::center;
  title.wrap = true;
  // A default Style is what an unformatted cell of openpyxl has to read as, in Calibri 11. The
  // styles on the next line start from it, and each sets just what the script set.
  const Style plain;
  Style two_places, thousands, day, day_time, total, framed, indented, short_day;
  two_places.number_format = "0.00";
  thousands.number_format = "#,##0";
  day.number_format = "dd/mm/yyyy";
  day_time.number_format = "dd/mm/yyyy hh:mm";
  // The script gives this font no name or size, so both are expected to keep their defaults.
  total.italic = true;
  total.font_color = Color::rgb(0xFF0000);
  total.fill = Color::rgb(0xFFFF00);
  // The script names theme colour 4 without a tint, so the accent comes through unchanged; the
  // template above darkens the same colour to 376092.
  framed.fill = Color::rgb(0x4F81BD);  // the theme's first accent
  framed.left = {BorderStyle::thin};
  framed.right = {BorderStyle::medium, Color::rgb(0x0000FF)};
  // The script asks for dashDot, which the model holds as dashed.
  framed.top = {BorderStyle::dashed};
  framed.bottom = {BorderStyle::double_line};
  indented.horizontal = HorizontalAlign::left;
  indented.indent = 2;
  // The script's "mm-dd-yy" is the code openpyxl knows for built-in format 14, so the file stores
  // the number 14 and not the code. It therefore reads as the short date, like format 14 in the
  // package above.
  short_day.number_format = "dd/mm/yyyy";  // the system's short date

  // The kinds depend on value and format here too: C2 is a whole day and a date, C3 is noon of
  // that day, 43529.5, and stays a number. D4 is a plain 7 that becomes a date through its format
  // alone. B4 and C4 hold no value but still carry their look.
  expect_cells(book, {
      {"A1", CellKind::text, 0, "REPORTE DE ACTIVIDADES", "", title},
      {"A2", CellKind::text, 0, "Entidad:", "", plain},
      {"A3", CellKind::text, 0, "Entidad:", "", plain},
      {"B2", CellKind::number, 12.5, "", "", two_places},
      {"B3", CellKind::number, 1234, "", "", thousands},
      {"C2", CellKind::date, 43529, "", "", day},
      {"C3", CellKind::number, 43529.5, "", "", day_time},
      {"D2", CellKind::boolean, 1, "", "", plain},
      {"D3", CellKind::formula_number, 0, "", "=SUM(B2:B3)", plain},  // saved without a computed value
      {"A4", CellKind::text, 0, "Total", "", total},
      {"B4", CellKind::empty, 0, "", "", framed},
      {"C4", CellKind::empty, 0, "", "", indented},  // a pattern fill is none in the model
      {"D4", CellKind::date, 7, "", "", short_day},
  });
  EXPECT_EQ(s.merges(), (std::vector<CellRange>{{1, 1, 1, 4}}));
  // With digits 7 pixels wide, 20 is 140 pixels in the file. Taking off 5 pixels of padding leaves
  // 135, and 135 / 7 = 19.29 characters.
  EXPECT_EQ(s.column_width(1), 19.29);  // the file's 20 is the pixels of 19.29 digits and the padding
  EXPECT_TRUE(s.column_hidden(3));
  EXPECT_FALSE(s.column_hidden(2));
  EXPECT_EQ(s.row_height(4), 30.0);
  // Margins are given as left, right, top and bottom. The script sets the left one to 0.5, and the
  // others are openpyxl's own 0.75, 1 and 1.
  EXPECT_EQ(describe(s.page_setup()), describe(PageSetup{.paper = kPaperA4,
                                                         .orientation = PageOrientation::landscape,
                                                         .fit_width = 1,
                                                         .fit_height = 0,
                                                         .title_first_row = 2,
                                                         .title_last_row = 3,
                                                         .margins = {0.5, 0.75, 1, 1},
                                                         .center_horizontally = true}));
}

// A book made from a template and saved keeps its merges, fills and widths, for our reader
// and for another program's.
TEST_F(OtherProgramsTemplate, ReadWrittenAndReadAgainKeepsMergesFillsAndWidths) {
  const fs::path made = make_template();
  const Workbook book = read_workbook(made);
  write_xlsx(dir_ / "Libro1.xlsx", book);
  // The model read from the template and the one read from our copy have to agree in all that
  // expect_same_workbook looks at, so what the reader took in survives the writer.
  expect_same_workbook(book, read_workbook(dir_ / "Libro1.xlsx"));

  // Our reader and writer could share a mistake and still agree with each other, so a Python
  // reader lists the copy as well.
  const std::string listing = read_back(dir_ / "Libro1.xlsx");
  // Width 19.29 has to be written as 20.00 again: 19.29 * 7 + 5 comes to 140 pixels, and 140 / 7 =
  // 20. The script hides column C without giving it a width, and 13 is openpyxl's default. The top
  // border reads dashed, because the model did not keep the dash-dot line.
  for (const char* line : {"merge A1:D1\n", "columns A:A width=20.00\n", "columns C:C width=13.00 hidden\n",
                           "A4 s:'Total' italic color=FF0000 fill=FFFF00\n",
                           "B4 blank fill=4F81BD left=thin right=medium/0000FF top=dashed bottom=double\n"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << "not in\n" << listing;
  // The same script lists the template itself, which shows that the merge and the width were there
  // before our reader and writer handled them. read_back removes the earlier listing first, so
  // this cannot be the text of the copy.
  const std::string original = read_back(made);
  EXPECT_NE(original.find("merge A1:D1\n"), std::string::npos) << original;
  EXPECT_NE(original.find("columns A:A width=20.00\n"), std::string::npos) << original;
}

}  // namespace
}  // namespace vok::workbook
