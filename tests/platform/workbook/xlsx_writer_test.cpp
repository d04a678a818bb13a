// Workbooks written by write_xlsx, read back by an independent reader (Debian's python3-openpyxl).

#include "platform/workbook/xlsx_writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/platform/workbook/python_read_back.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no fixed order, so the names are sorted to let the tests compare against
// a literal list. A leftover temporary file would show up as an extra name.
std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A list sheet as the general reports lay theirs out: a merged title, a framed and shaded
// header, a framed body with counts, totals as formulas, whole-column number formats.
Workbook list_sheet_book() {
  Workbook book;
  Sheet& s = book.add_sheet("0 - - -");
  // The sheet's font is set before there are cells, and later edits build on it. A3 changes the
  // size to 10 and adds bold, yet reads back still in Tahoma.
  s.edit_sheet([](Style& st) {
    st.font_name = "Tahoma";
    st.font_size = 8;
  });
  s.set_text(1, 1, "- - -");
  s.set_text(3, 1, "TITULO");
  s.merge({3, 1, 3, 4});
  // The edit covers the whole merged range, but the listing shows a single line for it, A3, where
  // the text sits.
  s.edit_style({3, 1, 3, 4}, [](Style& st) {
    st.horizontal = HorizontalAlign::center;
    st.bold = true;
    st.font_size = 10;
  });
  s.set_row_height(3, 20.25);
  // A text that starts with an equals sign must stay a text: the listing has A4 as a string, while
  // C11 and D11, set through the formula calls, come back as formulas.
  s.set_text(4, 1, "=no es fórmula");
  s.set_text(4, 2, "00123");
  // This text has the form that the file format uses to escape a character, where _x0041_ stands
  // for A. The writer has to escape the leading underscore as _x005F_, and the reader shows that
  // escaped form, so C4 is expected as _x005F_x0041_.
  s.set_text(4, 3, "_x0041_");
  // No number format is given for this cell. The dd/mm/yyyy in its expected line comes from
  // setting a date, and without it a spreadsheet would show a bare day count.
  s.set_date(5, 1, 2019, 3, 5);
  s.set_boolean(5, 2, true);
  s.set_number(5, 3, 1234.5);
  s.set_number(5, 4, -0.75);
  s.set_text(6, 6, "dos filas");
  s.merge({6, 6, 7, 6});
  s.edit_style(CellRange::cell(6, 6), [](Style& st) {
    st.vertical = VerticalAlign::center;
    st.wrap = true;
    st.italic = true;
  });

  // Both blocks are larger than their contents. Captions fill row 8 only, so row 7 is made of
  // blanks that exist for their style, and rows 9 to 11 hold values in just some cells. The writer
  // must still write the empty ones, or the frame would have gaps.
  const CellRange header{7, 1, 8, 4}, body{9, 1, 11, 4};
  const char* captions[] = {"Código", "Descripción", "Total", "Col"};
  for (uint32_t c = 1; c <= 4; ++c) s.set_text(8, c, captions[c - 1]);
  s.set_text(10, 2, "Peña ñandú");
  s.set_number(10, 3, 3);
  s.set_number(10, 4, 4);
  s.set_formula(11, 3, "=SUM(C10:D10)", 7);
  s.set_formula_text(11, 4, "=\"a\"&\"b\"", "ab");
  // The bottom of the header and the top of the body are the same line on paper, but each block
  // sets it on its own cells: A8 reads back with bottom=medium and A9 with top=medium.
  for (const CellRange& block : {header, body})
    for (RangeEdge edge : {RangeEdge::left, RangeEdge::top, RangeEdge::bottom, RangeEdge::right})
      s.set_border(block, edge, {BorderStyle::medium});
  // Inside edges lie between cells of the range and leave its outline alone. A7 keeps left=medium
  // and gets right=thin, B7 is thin on both sides, and D7 keeps right=medium. The dotted
  // horizontal edge lands on the bottom of row 7 and the top of row 8.
  s.set_border(header, RangeEdge::inside_vertical, {BorderStyle::thin});
  s.set_border(body, RangeEdge::inside_vertical, {BorderStyle::thin, Color::palette(3)});
  s.set_border(header, RangeEdge::inside_horizontal, {BorderStyle::dotted});
  // This comes after the borders and must add to them, not replace them: the row 7 and 8 cells are
  // expected with fill, font colour and frame together.
  s.edit_style(header, [](Style& st) {
    st.fill = Color::palette(33);
    st.font_color = Color::palette(1);
  });
  s.edit_style(CellRange::cell(10, 2), [](Style& st) { st.indent = 1; });
  // The format goes to whole columns after their cells are set, so it must reach existing cells
  // too: numbers, formulas, the text in C4 and the framed blanks of C and D. It is also expected
  // on the line for columns C:D.
  s.edit_columns(3, 4, [](Style& st) { st.number_format = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ "; });
  s.set_column_width(1, 1, 1);
  s.set_column_width(2, 2, 40);
  s.set_column_width(3, 4, 9);
  s.set_column_width(7, 7, 12);
  s.set_column_hidden(7, 7, true);

  book.add_sheet("Año ñandú").set_text(1, 1, "segunda");
  book.add_sheet("");
  return book;
}

// Fixture for the tests that need the Python reader; dir_ and read_back() come from its base. The
// failure test further down compares bytes and file names instead, so it does without this
// fixture.
class XlsxWriter : public PythonReadBack {
 protected:
  XlsxWriter() : PythonReadBack("openpyxl", VOK_READ_XLSX_SCRIPT) {}
};

// Tahoma 8 is the sheet's font, so every cell of the first sheet names it. The file keeps a
// width of n characters as n plus the cell padding (40 as 40.71, the default 8.43 as 9.14);
// an indent brings left alignment with it, as the spreadsheet wants. A hidden column keeps
// its width.
TEST_F(XlsxWriter, ListSheetReadsBack) {
  write_xlsx(dir_ / "Libro1.xlsx", list_sheet_book());
  // Shared tail of the lines for columns C and D, kept in one place because it must match the
  // format string given to edit_columns() in list_sheet_book().
  const std::string numbers = "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";
  // The whole listing is compared as one string, so a lost cell, a stray one or a changed order
  // fails as surely as a wrong value. Within a sheet, merges come first, then columns, row heights
  // and cells row by row.
  EXPECT_EQ(read_back(dir_ / "Libro1.xlsx"),
            "sheet 0 - - -\n"
            "merge A3:D3\n"
            "merge F6:F7\n"
            "columns A:A width=1.71 font=Tahoma size=8\n"
            "columns B:B width=40.71 font=Tahoma size=8\n"
            "columns C:D width=9.71 font=Tahoma size=8 " + numbers + "\n"
            "columns E:F width=9.14 font=Tahoma size=8\n"
            "columns G:G width=12.71 hidden font=Tahoma size=8\n"
            "row 3 height=20.25\n"
            "A1 s:'- - -' font=Tahoma size=8\n"
            "A3 s:'TITULO' font=Tahoma size=10 bold h=center\n"
            "A4 s:'=no es fórmula' font=Tahoma size=8\n"
            "B4 s:'00123' font=Tahoma size=8\n"
            "C4 s:'_x005F_x0041_' font=Tahoma size=8 " + numbers + "\n"
            "A5 d:2019-03-05 font=Tahoma size=8 fmt=dd/mm/yyyy\n"
            "B5 b:True font=Tahoma size=8\n"
            "C5 n:1234.5 font=Tahoma size=8 " + numbers + "\n"
            "D5 n:-0.75 font=Tahoma size=8 " + numbers + "\n"
            "F6 s:'dos filas' font=Tahoma size=8 italic v=center wrap\n"
            "A7 blank font=Tahoma size=8 color=000000 fill=00CCFF left=medium right=thin top=medium bottom=dotted\n"
            "B7 blank font=Tahoma size=8 color=000000 fill=00CCFF left=thin right=thin top=medium bottom=dotted\n"
            "C7 blank font=Tahoma size=8 color=000000 fill=00CCFF left=thin right=thin top=medium bottom=dotted " + numbers + "\n"
            "D7 blank font=Tahoma size=8 color=000000 fill=00CCFF left=thin right=medium top=medium bottom=dotted " + numbers + "\n"
            "A8 s:'Código' font=Tahoma size=8 color=000000 fill=00CCFF left=medium right=thin top=dotted bottom=medium\n"
            "B8 s:'Descripción' font=Tahoma size=8 color=000000 fill=00CCFF left=thin right=thin top=dotted bottom=medium\n"
            "C8 s:'Total' font=Tahoma size=8 color=000000 fill=00CCFF left=thin right=thin top=dotted bottom=medium " + numbers + "\n"
            "D8 s:'Col' font=Tahoma size=8 color=000000 fill=00CCFF left=thin right=medium top=dotted bottom=medium " + numbers + "\n"
            "A9 blank font=Tahoma size=8 left=medium right=thin/FF0000 top=medium\n"
            "B9 blank font=Tahoma size=8 left=thin/FF0000 right=thin/FF0000 top=medium\n"
            "C9 blank font=Tahoma size=8 left=thin/FF0000 right=thin/FF0000 top=medium " + numbers + "\n"
            "D9 blank font=Tahoma size=8 left=thin/FF0000 right=medium top=medium " + numbers + "\n"
            "A10 blank font=Tahoma size=8 left=medium right=thin/FF0000\n"
            "B10 s:'Peña ñandú' font=Tahoma size=8 left=thin/FF0000 right=thin/FF0000 h=left indent=1\n"
            "C10 n:3 font=Tahoma size=8 left=thin/FF0000 right=thin/FF0000 " + numbers + "\n"
            "D10 n:4 font=Tahoma size=8 left=thin/FF0000 right=medium " + numbers + "\n"
            "A11 blank font=Tahoma size=8 left=medium right=thin/FF0000 bottom=medium\n"
            "B11 blank font=Tahoma size=8 left=thin/FF0000 right=thin/FF0000 bottom=medium\n"
            "C11 f:=SUM(C10:D10) -> 7 font=Tahoma size=8 left=thin/FF0000 right=thin/FF0000 bottom=medium " + numbers + "\n"
            "D11 f:=\"a\"&\"b\" -> 'ab' font=Tahoma size=8 left=thin/FF0000 right=medium bottom=medium " + numbers + "\n"
            "sheet Año ñandú\n"
            "A1 s:'segunda'\n"
            "sheet Hoja3\n");
}

// Rows go to the file one after the other; merges reach across them and past the last row.
// (openpyxl lists the first cell of a merge even when it is empty.)
TEST_F(XlsxWriter, ManyRowsAndMergesAcrossThemReadBack) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  for (uint32_t r = 1; r <= 500; ++r) {
    s.set_text(r, 1, "fila " + std::to_string(r));
    // Each number tells its own position, so a cell written in the wrong place is noticed: row
    // 499, column 12 gives 499 * 100 + 12 = 49912, expected at L499.
    for (uint32_t c = 2; c <= 12; ++c) s.set_number(r, c, r * 100 + c);
  }
  // The first merge lies wholly below the last row with values, 500. The second starts among the
  // written rows, at T5, and ends at row 600, past them. Neither has content of its own.
  s.merge({700, 1, 701, 2});
  s.merge({5, 20, 600, 21});
  write_xlsx(dir_ / "grande.xlsx", book);
  const std::string listing = read_back(dir_ / "grande.xlsx");
  // Only the two ends of the listing of some 6000 cells are checked: the merges in the order they
  // were added with the first cells, then the last rows, with A700 after row 500.
  EXPECT_TRUE(listing.starts_with("sheet Hoja1\nmerge A700:B701\nmerge T5:U600\nA1 s:'fila 1'\nB1 n:102\n"))
      << listing.substr(0, 200);
  EXPECT_TRUE(listing.ends_with("\nL499 n:49912\nA500 s:'fila 500'\nB500 n:50002\n"
                                "C500 n:50003\nD500 n:50004\nE500 n:50005\nF500 n:50006\nG500 n:50007\n"
                                "H500 n:50008\nI500 n:50009\nJ500 n:50010\nK500 n:50011\nL500 n:50012\nA700 blank\n"))
      << listing.substr(listing.size() - 200);
}

// A long list's rows of plain texts go to the file on their own; rows among them with a text
// the file must escape or keep blanks of, or a cell of the default style, still read back as
// set, and so do the framed blanks and the rows' order.
TEST_F(XlsxWriter, RowsOfPlainTextsAmongOthersReadBack) {
  const char* const texts[] = {"150108 / 6099", " delante", "detrás ", "a & b <c>", "Peña \"ñandú\"", "05-12-2019"};
  Workbook book;
  // The same rows are written twice: with a sheet font, which gives every cell a style of its own,
  // and without one, which leaves the text cells in the default style.
  for (const bool fonted : {true, false}) {
    Sheet& s = book.add_sheet(fonted ? "Hoja1" : "Hoja2");
    if (fonted) s.edit_sheet([](Style& st) { st.font_name = "Ariel"; });
    for (uint32_t r = 1; r <= std::size(texts); ++r) {
      s.set_text(r, 1, texts[r - 1]);
      s.set_text(r, 3, "LIMA");
    }
    // Row 7 stays empty, so the rows in the file jump from 6 to 8. Row 8 holds nothing but a
    // border, and must be written all the same and before row 9.
    s.set_border({8, 2, 8, 2}, RangeEdge::bottom, {BorderStyle::thin});
    s.set_text(9, 4, "fin");
  }
  write_xlsx(dir_ / "lista.xlsx", book);
  std::string expected;
  for (const std::string font : {" font=Ariel", ""}) {
    // The sheet font shows on a column line as well as on each cell, so just the fonted sheet has
    // that line.
    expected += font.empty() ? "sheet Hoja2\n" : "sheet Hoja1\ncolumns A:D width=9.14 font=Ariel\n";
    for (uint32_t r = 1; r <= std::size(texts); ++r)
      expected += fmt::format("A{0} s:'{1}'{2}\nC{0} s:'LIMA'{2}\n", r, texts[r - 1], font);
    expected += "B8 blank" + font + " bottom=thin\nD9 s:'fin'" + font + "\n";
  }
  EXPECT_EQ(read_back(dir_ / "lista.xlsx"), expected);
}

// A page setup becomes the sheet's own, its title rows and columns a print-titles name for
// that sheet (quoted as its name needs); a sheet without one says nothing of printing.
TEST_F(XlsxWriter, PageSetupsReadBack) {
  Workbook book;
  // With a width in pages and no height, the height reads back as 0, which in the file format
  // means as many pages tall as the rows need.
  book.add_sheet("0 - - -").set_page_setup({.paper = kPaperA4,
                                            .orientation = PageOrientation::landscape,
                                            .fit_width = 1,
                                            .title_first_row = 7,
                                            .title_last_row = 8});
  book.add_sheet("Hoja1").set_text(1, 1, "sin página");
  // The apostrophe, comma and space in the name force the print-titles reference to quote it, with
  // the apostrophe doubled. First and last title row are equal, giving the one-row range $11:$11.
  book.add_sheet("O'Brien, 2").set_page_setup({.fit_width = 2,
                                               .fit_height = 3,
                                               .title_first_row = 11,
                                               .title_last_row = 11,
                                               .margins = {0.4, 0.5, 0.6, 0.25},
                                               .center_horizontally = true});
  // An empty setup still counts as one: this sheet gets a page line with portrait and the default
  // margins, while Hoja1, given no setup, gets none.
  book.add_sheet("Retrato").set_page_setup({});
  // A fixed scale in place of a page fit, so no fitToPage is expected. Title columns are numbered
  // from 1, and 1 to 4 become $A:$D.
  book.add_sheet("Ancha").set_page_setup({.paper = kPaperA3,
                                          .orientation = PageOrientation::landscape,
                                          .scale = 60,
                                          .title_first_row = 15,
                                          .title_last_row = 16,
                                          .title_first_column = 1,
                                          .title_last_column = 4});
  write_xlsx(dir_ / "Libro1.xlsx", book);
  EXPECT_EQ(read_back(dir_ / "Libro1.xlsx"),
            "sheet 0 - - -\n"
            "page paper=9 orientation=landscape fitToPage fitToWidth=1 fitToHeight=0 titles=$7:$8 "
            "margins=0.7,0.7,0.75,0.75\n"
            "sheet Hoja1\n"
            "A1 s:'sin página'\n"
            "sheet O'Brien, 2\n"
            "page orientation=portrait fitToPage fitToWidth=2 fitToHeight=3 titles=$11:$11 margins=0.4,0.5,0.6,0.25 "
            "centered\n"
            "sheet Retrato\n"
            "page orientation=portrait margins=0.7,0.7,0.75,0.75\n"
            "sheet Ancha\n"
            "page paper=8 orientation=landscape scale=60 titles=$15:$16 titlecolumns=$A:$D margins=0.7,0.7,0.75,0.75\n");
}

TEST_F(XlsxWriter, ReplacesAnEarlierWorkbook) {
  Workbook first;
  first.add_sheet("Hoja1").set_text(1, 1, "antes");
  write_xlsx(dir_ / "Libro1.xlsx", first);
  Workbook second;
  second.add_sheet("Hoja1").set_text(1, 1, "después");
  write_xlsx(dir_ / "Libro1.xlsx", second);
  EXPECT_EQ(read_back(dir_ / "Libro1.xlsx"), "sheet Hoja1\nA1 s:'después'\n");
  // The listing is the reader's own output. Beside it only the workbook may remain, so a temporary
  // file left by either write would fail here.
  EXPECT_EQ(folder_names(dir_.path()), (std::vector<std::string>{"Libro1.xlsx", "listing.txt"}));
}

TEST(XlsxWriterFailures, AFailedWriteLeavesTheEarlierFile) {
  fixtures::TempFolder dir;
  const fs::path path = dir / "Libro1.xlsx";
  Workbook good;
  good.add_sheet("Hoja1").set_text(1, 1, "antes");
  write_xlsx(path, good);
  // Kept as raw bytes, so that even a rewrite with equal content but different packaging would
  // count as a change.
  const std::string before = read_file(path);

  struct Case {
    const char* what;
    Workbook book;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"no sheets", Workbook(), "al menos una hoja"});
  cases.push_back({"infinity", Workbook(), "hoja Hoja1, celda B2"});
  cases.back().book.add_sheet("Hoja1").set_number(2, 2, std::numeric_limits<double>::infinity());
  cases.push_back({"formula NaN", Workbook(), "hoja Datos, celda C3"});
  cases.back().book.add_sheet("Hoja1").set_number(1, 1, 1);
  // The first sheet is valid and the bad value sits in the second, so the message must name Datos,
  // the sheet at fault. The value rejected is the formula's stored result, not its text.
  cases.back().book.add_sheet("Datos").set_formula(3, 3, "=1/0", NAN);
  cases.push_back({"long text", Workbook(), "celda A1: un texto de 32768 caracteres"});
  // The limit is in characters, not bytes: 32767 letters and one ñ make 32768 characters, one too
  // many, though they take 32769 bytes in UTF-8.
  cases.back().book.add_sheet("Hoja1").set_text(1, 1, std::string(32767, 'a') + "ñ");
  // All the cases write to the same path in turn, so each also relies on the ones before having
  // left the good file in place.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      write_xlsx(path, c.book);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"Libro1.xlsx"});
  }

  Workbook longest;
  // The longest text allowed: 32766 letters and one ñ are 32767 characters. Their 32768 bytes
  // would be refused if bytes were counted.
  longest.add_sheet("Hoja1").set_text(1, 1, std::string(32766, 'a') + "ñ");
  EXPECT_NO_THROW(write_xlsx(dir / "Libro2.xlsx", longest));

  // The folder falta is not created, so the write can't start. The error must name the path the
  // caller asked for.
  const fs::path nowhere = dir / "falta" / "Libro1.xlsx";
  try {
    write_xlsx(nowhere, good);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(nowhere.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vok::workbook
