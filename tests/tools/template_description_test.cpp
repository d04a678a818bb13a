// The description of a template workbook: what each kind of line makes, and what a faulty
// line is told.

#include "tools/templates/template_description.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/temp_folder.h"
#include "tools/datagen_source.h"

namespace vok::templates {
namespace {

using workbook::BorderStyle;
using workbook::CellKind;
using workbook::Color;
using workbook::Sheet;
using workbook::Style;

constexpr const char* kHead = "file T.XLT\nsheet Hoja1\n";  // the lines every case starts with

// "t.txt" is the name that errors give; the description itself comes from `text`, so a case needs
// no file.
TemplateBook parsed(const std::string& text) { return parse_description(text, "t.txt"); }

// A line of a description with the check of what it leaves in the sheet. The check also gets the
// style table, because a cell only refers to its style and the fonts, fills and borders are in the
// table.
struct GoodLine {
  const char* line;
  std::function<void(const Sheet&, const workbook::StyleTable&)> check;
};

// The reference points into `styles`, so it lasts as long as the book that owns the table. The row
// comes before the column: P12 is asked for as (12, 16).
const Style& style_at(const Sheet& sheet, const workbook::StyleTable& styles, uint32_t row, uint32_t column) {
  return styles.style(sheet.cell(row, column).style);
}

TEST(TemplateDescription, EachKindOfLineMakesWhatItSays) {
  using Styles = workbook::StyleTable;
  // Where a line covers a block, the checks look at a cell or an edge inside it and often at one
  // just outside, so that a line that reaches too far fails as well as one that does too little.
  const GoodLine cases[] = {
      {"text A3 REPORTE DE ACTIVIDADES (40b)", [](const Sheet& s, const Styles&) {
         // Column A is 1, so A3 is row 3, column 1. The text is the whole rest of the line, with
         // its inner blanks and its parentheses.
         EXPECT_EQ(s.cell(3, 1).kind, CellKind::text);
         EXPECT_EQ(s.cell(3, 1).text, "REPORTE DE ACTIVIDADES (40b)");
       }},
      {"text C6   Establecimiento / Ámbito:  ", [](const Sheet& s, const Styles&) {
         // Blanks around unquoted text are dropped: the three before it and the two after it are
         // gone. The next case puts the text in quotes to keep them.
         EXPECT_EQ(s.cell(6, 3).text, "Establecimiento / Ámbito:");
       }},
      {"text B2 \"  con blancos \"", [](const Sheet& s, const Styles&) { EXPECT_EQ(s.cell(2, 2).text, "  con blancos "); }},
      {"text A1 =B1", [](const Sheet& s, const Styles&) {
         // A `text` line stays text even when it begins with '='; a formula needs a `formula`
         // line.
         EXPECT_EQ(s.cell(1, 1).kind, CellKind::text);
         EXPECT_EQ(s.cell(1, 1).text, "=B1");
       }},
      {"number XFD1048576 -12.5", [](const Sheet& s, const Styles&) {
         // The last cell of an .xlsx sheet: XFD is 24 * 676 + 6 * 26 + 4 = 16384, and 1048576 is
         // the last row.
         EXPECT_EQ(s.cell(1048576, 16384).kind, CellKind::number);
         EXPECT_EQ(s.cell(1048576, 16384).number, -12.5);
       }},
      {"formula C13 7 =E13+G13", [](const Sheet& s, const Styles&) {
         // The 7 is the value stored along with the formula, not worked out from E13 and G13,
         // which are empty here. The formula keeps its '='.
         EXPECT_EQ(s.cell(13, 3).kind, CellKind::formula_number);
         EXPECT_EQ(s.cell(13, 3).formula, "=E13+G13");
         EXPECT_EQ(s.cell(13, 3).number, 7);
       }},
      {"merge E11:F11", [](const Sheet& s, const Styles&) {
         // An ASSERT, since the next line reads the first merge and there must be one.
         ASSERT_EQ(s.merges().size(), 1u);
         EXPECT_EQ(s.merges()[0].address(), "E11:F11");
       }},
      {"bold A11:P12", [](const Sheet& s, const Styles& t) {
         // P is column 16, so (12, 16) is the last corner of A11:P12 and (13, 16) lies one row
         // below it.
         EXPECT_TRUE(style_at(s, t, 12, 16).bold);
         EXPECT_FALSE(style_at(s, t, 13, 16).bold);
       }},
      {"italic A1", [](const Sheet& s, const Styles& t) { EXPECT_TRUE(style_at(s, t, 1, 1).italic); }},
      {"wrap G7:P7", [](const Sheet& s, const Styles& t) { EXPECT_TRUE(style_at(s, t, 7, 10).wrap); }},
      {"color B9 3", [](const Sheet& s, const Styles& t) { EXPECT_EQ(style_at(s, t, 9, 2).font_color, Color::rgb(0xFF0000)); }},
      {"fill A11:B12 #D9E1F2", [](const Sheet& s, const Styles& t) { EXPECT_EQ(style_at(s, t, 12, 2).fill, Color::rgb(0xD9E1F2)); }},
      {"align A3 center-across", [](const Sheet& s, const Styles& t) {
         EXPECT_EQ(style_at(s, t, 3, 1).horizontal, workbook::HorizontalAlign::center_across);
       }},
      {"valign A11 center", [](const Sheet& s, const Styles& t) {
         EXPECT_EQ(style_at(s, t, 11, 1).vertical, workbook::VerticalAlign::center);
       }},
      {"numfmt E13:P13 \"_ * #,##0_ ;_ @_ \"", [](const Sheet& s, const Styles& t) {
         // The quotes keep the blank at the end, which is part of the number format.
         EXPECT_EQ(style_at(s, t, 13, 16).number_format, "_ * #,##0_ ;_ @_ ");
       }},
      {"border A1:B2 outline medium", [](const Sheet& s, const Styles& t) {
         // An outline gives each cell just the sides that lie on the edge of the block: A1 gets
         // its left and top, B2 its bottom, and A1's right side, which is inside, stays without a
         // border.
         EXPECT_EQ(style_at(s, t, 1, 1).left.style, BorderStyle::medium);
         EXPECT_EQ(style_at(s, t, 1, 1).top.style, BorderStyle::medium);
         EXPECT_EQ(style_at(s, t, 1, 1).right.style, BorderStyle::none);
         EXPECT_EQ(style_at(s, t, 2, 2).bottom.style, BorderStyle::medium);
       }},
      {"border A1:B2 inside dotted 16", [](const Sheet& s, const Styles& t) {
         // The reverse of the outline: A1's right and bottom lie inside the block and get the
         // line, its left does not. The optional last word is the colour, here palette index 16.
         EXPECT_EQ(style_at(s, t, 1, 1).right, (workbook::Border{BorderStyle::dotted, Color::palette(16)}));
         EXPECT_EQ(style_at(s, t, 1, 1).bottom.style, BorderStyle::dotted);
         EXPECT_EQ(style_at(s, t, 1, 1).left.style, BorderStyle::none);
       }},
      {"width E:P 7.29", [](const Sheet& s, const Styles&) {
         // E is 5 and P is 16, both included; Q, column 17, has no width of its own and gives an
         // empty optional.
         EXPECT_EQ(s.column_width(5), 7.29);
         EXPECT_EQ(s.column_width(16), 7.29);
         EXPECT_FALSE(s.column_width(17));
       }},
      {"height 11:12 45", [](const Sheet& s, const Styles&) {
         // Unlike a column's width, the height of a row that was given none reads as 0.
         EXPECT_EQ(s.row_height(11), 45);
         EXPECT_EQ(s.row_height(12), 45);
         EXPECT_EQ(s.row_height(13), 0);
       }},
      {"font Times New Roman 9", [](const Sheet& s, const Styles& t) {
         // The size is the last word and the name is all that stands before it, so a name may have
         // blanks. The font goes to the style of the sheet, not to a cell.
         EXPECT_EQ(t.style(s.sheet_style()).font_name, "Times New Roman");
         EXPECT_EQ(t.style(s.sheet_style()).font_size, 9);
       }},
      {"  # text A1 not a cell", [](const Sheet& s, const Styles&) {
         // A comment may be indented; that no row exists shows that its `text A1` was not read as
         // an instruction.
         EXPECT_EQ(s.last_row(), 0u);
         EXPECT_FALSE(s.page_setup());  // the spreadsheet's own unless a 'page' line says otherwise
       }},
      {"page portrait", [](const Sheet& s, const Styles&) { EXPECT_EQ(s.page_setup(), workbook::PageSetup{}); }},
      {"page landscape titles 11:12 center fit 1 0 margins 0.4 0.5 0.6 0.25 paper a4", [](const Sheet& s, const Styles&) {
         // The expected value names just the fields the line sets, so the comparison also fails
         // when an option changes a field that is not its own. `fit 1 0` is one page across and 0
         // down, and the margins keep the order in which they are written.
         EXPECT_EQ(s.page_setup(), (workbook::PageSetup{.paper = workbook::kPaperA4,
                                                        .orientation = workbook::PageOrientation::landscape,
                                                        .fit_width = 1,
                                                        .fit_height = 0,
                                                        .title_first_row = 11,
                                                        .title_last_row = 12,
                                                        .margins = {0.4, 0.5, 0.6, 0.25},
                                                        .center_horizontally = true}));
       }},
      {"page landscape paper a3 scale 60 titles 15:16 columns A:D", [](const Sheet& s, const Styles&) {
         // The options come in another order than in the case above, `paper` first instead of
         // last. Columns are stored as numbers, so A:D becomes 1 and 4.
         EXPECT_EQ(s.page_setup(), (workbook::PageSetup{.paper = workbook::kPaperA3,
                                                        .orientation = workbook::PageOrientation::landscape,
                                                        .scale = 60,
                                                        .title_first_row = 15,
                                                        .title_last_row = 16,
                                                        .title_first_column = 1,
                                                        .title_last_column = 4}));
       }},
      {"page portrait fit 0 2 titles 3 paper legal", [](const Sheet& s, const Styles&) {
         // A single row stands for a block of one: `titles 3` gives 3 as both first and last. The
         // 0 of `fit 0 2` is not listed, since it equals the default of fit_width.
         EXPECT_EQ(s.page_setup(), (workbook::PageSetup{.paper = workbook::kPaperLegal,
                                                        .fit_height = 2,
                                                        .title_first_row = 3,
                                                        .title_last_row = 3}));
       }},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    // kHead ends its second line, so the line under test is the third, in the sheet Hoja1.
    const TemplateBook t = parsed(std::string(kHead) + c.line + "\n");
    EXPECT_EQ(t.file_name, "T.XLT");
    // Sheets count from 1; without this ASSERT the checks below could ask for a sheet that is not
    // there.
    ASSERT_EQ(t.book.sheet_count(), 1u);
    EXPECT_EQ(t.book.sheet(1).name(), "Hoja1");
    c.check(t.book.sheet(1), t.book.styles());
  }
}

// Each sheet has a page line of its own.
TEST(TemplateDescription, APageLineIsTheSheetsItStandsUnder) {
  const TemplateBook t = parsed("file T.XLT\nsheet Uno\npage landscape\nsheet Dos\nsheet Tres\npage portrait center\n");
  EXPECT_EQ(t.book.sheet(1).page_setup()->orientation, workbook::PageOrientation::landscape);
  // Dos stands between two sheets with a page line and takes neither of them: not the one before
  // it, nor the one after.
  EXPECT_FALSE(t.book.sheet(2).page_setup());
  EXPECT_TRUE(t.book.sheet(3).page_setup()->center_horizontally);
}

TEST(TemplateDescription, ByteOrderMarkAndWindowsLineEndsAreRead) {
  // The byte order mark stands right before the '#', so unless it is dropped the first line is no
  // comment but a faulty instruction. A carriage return that was kept would show up at the end of
  // the file name, the sheet name and the cell's text. In the literal, '#' also ends the last hex
  // escape, which would take in any hex digit that followed it.
  const TemplateBook t = parsed("\xEF\xBB\xBF# 40b\r\nfile Libro.XLTX\r\nsheet Hoja 1\r\ntext A1 x\r\n");
  EXPECT_EQ(t.file_name, "Libro.XLTX");
  EXPECT_EQ(t.book.sheet(1).name(), "Hoja 1");
  EXPECT_EQ(t.book.sheet(1).cell(1, 1).text, "x");
}

struct FaultyDescription {
  std::string text;
  int line;             // 0 for a fault of the whole description
  const char* message;  // what the error says after the file and line
};

TEST(TemplateDescription, AFaultNamesTheFileTheLineAndWhatIsWrong) {
  const std::string head = kHead;  // lines 1 and 2; the faulty line is line 3
  const FaultyDescription cases[] = {
      {head + "bolt A1", 3, "'bolt' is no instruction: file, sheet, font, width, height, text, number, formula"},
      {head + "text A0 x", 3, "'A0' is no cell such as B12 (capital letters, then the row)"},
      {head + "text a1 x", 3, "'a1' is no cell such as B12"},
      {head + "text A1", 3, "too few words: write it as 'text CELL TEXT'"},
      {head + "number A1 12,5", 3, "'12,5' is no number"},
      {head + "number A1 inf", 3, "'inf' is no number"},
      {head + "bold A1 B2", 3, "'B2' is one word too many: write it as 'bold RANGE'"},
      {head + "merge B2:A1", 3, "'B2:A1' ends before it begins"},
      {head + "merge A1:", 3, "'A1:' is no cell or block such as A11:P12"},
      {head + "merge A1", 3, "'A1' is one cell: a merge needs a block"},
      {head + "merge A1:B2\nmerge B2:C3", 4, "hoja Hoja1: no se puede combinar B2:C3, se superpone con A1:B2, ya combinado"},
      {head + "color A1 57", 3, "'57' is no colour: a palette index from 1 to 56 or #RRGGBB"},
      {head + "fill A1 #12345", 3, "'#12345' is no colour"},
      {head + "fill A1 #12345G", 3, "'#12345G' is no colour"},
      {head + "align A1 middle", 3, "'middle' is no horizontal alignment: general, left, center, right, fill, justify, center-across"},
      {head + "valign A1 middle", 3, "'middle' is no vertical alignment: bottom, top, center, justify"},
      {head + "border A1:B2 around thin", 3, "'around' is no edge: left, top, bottom, right, inside-vertical"},
      {head + "border A1:B2 all bold", 3, "'bold' is no border style: none, thin, medium"},
      {head + "border A1:B2 all", 3, "too few words: write it as 'border RANGE EDGES STYLE [COLOUR]'"},
      {head + "width A 300", 3, "a column can't be 300 characters wide"},
      {head + "width A:XFE 8", 3, "'A:XFE' is no column or columns such as E:P"},
      {head + "width P:E 8", 3, "'P:E' ends before it begins"},
      {head + "height 0 10", 3, "'0' is no row or rows such as 11:12"},
      {head + "height 5 500", 3, "a row can't be 500 points high"},
      {head + "formula C13 7 E13+G13", 3, "'E13+G13' is no formula: it begins with '='"},
      {head + "font Arial 0", 3, "a font can't be 0 points (1 to 409)"},
      {head + "font 8", 3, "too few words: write it as 'font NAME SIZE'"},
      {head + "sheet Hoja1", 3, "a second sheet named 'Hoja1'"},
      {head + "sheet Hoja:2", 3, "'Hoja:2' can't name a sheet"},
      {head + "file Otro.XLT", 3, "a second 'file' line; the first is line 1"},
      {head + "text A1 \xC1\x80", 3, "the line is not UTF-8 text"},
      {head + "page sideways", 3, "'sideways' is no page orientation: portrait, landscape"},
      {head + "page", 3, "too few words: write it as 'page ORIENTATION [paper PAPER] [fit ACROSS DOWN | scale PERCENT] [titles ROWS]"},
      {head + "page landscape paper a5", 3, "'a5' is no paper: a4, letter, legal, a3"},
      {head + "page landscape fit 1", 3, "too few words: write it as 'page ORIENTATION"},
      {head + "page landscape fit 1.5 0", 3, "'1.5' is no number of pages (a whole number from 0 to 32767)"},
      {head + "page landscape fit -1 0", 3, "'-1' is no number of pages"},
      {head + "page landscape titles 12:11", 3, "'12:11' ends before it begins"},
      {head + "page landscape margins 0.4 0.4 -0.6 0.6", 3, "una página no puede tener un margen de -0.6 pulgadas"},
      {head + "page landscape center center", 3, "'center' is given twice"},
      {head + "page landscape zoom 80", 3, "'zoom' is no page option: paper, fit, scale, titles, columns, margins, center"},
      {head + "page landscape scale 5", 3, "'5' is no print scale (a whole percentage from 10 to 400)"},
      {head + "page landscape scale 60.5", 3, "'60.5' is no print scale"},
      {head + "page landscape fit 1 0 scale 60", 3, "'fit' and 'scale' exclude each other"},
      {head + "page landscape columns D:A", 3, "'D:A' ends before it begins"},
      {head + "page portrait\npage landscape", 4, "a second 'page' line for sheet 'Hoja1'; the first is line 3"},
      {"file T.XLT\npage landscape", 2, "'page' comes before the first 'sheet' line"},
      {"file T.XLT\n\nbold A1", 3, "'bold' comes before the first 'sheet' line"},
      {"file ../T.XLT", 1, "'../T.XLT' is no file name with an extension"},
      {"file SINEXTENSION", 1, "'SINEXTENSION' is no file name with an extension"},
      {head + "include ..\\otra.inc", 3, "'..\\otra.inc' is no plain file name"},
      {"sheet Hoja1\n", 0, "no 'file' line names the template's file"},
      {"# nada\nfile T.XLT\n", 0, "no 'sheet' line: a template needs a sheet"},
  };
  for (const FaultyDescription& c : cases) {
    SCOPED_TRACE(c.text);
    // Caught by hand instead of with EXPECT_THROW, because the path, the line and the message of
    // the error are checked too. An exception of another type is not caught here and fails the
    // test.
    try {
      parsed(c.text);
      // Reached only when the parser accepted the text; it records the failure and the loop goes
      // on to the next case.
      ADD_FAILURE() << "no error";
    } catch (const datagen::SourceError& e) {
      EXPECT_EQ(e.path(), "t.txt");
      EXPECT_EQ(e.line(), c.line);
      const std::string where = c.line > 0 ? "t.txt, line " + std::to_string(c.line) + ": " : "t.txt: ";
      // Compares the beginning only, so a case may break off its message early, as those that list
      // the allowed words do.
      EXPECT_TRUE(std::string(e.what()).starts_with(where + c.message)) << e.what();
    }
  }
}

TEST(TemplateDescription, AMissingFileIsNamed) {
  // The folder is new and nothing is written to it, so t.txt does not exist.
  fixtures::TempFolder tmp;
  try {
    read_description(tmp / "t.txt");
    ADD_FAILURE() << "no error";
  } catch (const datagen::SourceError& e) {
    // The whole message is compared here: the full path and no line number, since no line was
    // read.
    EXPECT_EQ(std::string(e.what()), (tmp / "t.txt").string() + ": the file is missing or can't be read");
  }
}

}  // namespace
}  // namespace vok::templates
