// Workbooks written by write_xls, read back by an independent reader (Debian's python3-xlrd).

#include "platform/workbook/xls_writer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/workbook/python_read_back.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;

// Checks write_xls by building a PlainSheet in memory, writing it to a temporary folder and
// comparing the result with a listing made by a separate reader. The listing gives the file
// format, the sheet name with its rows and columns, any column widths, then one line per row with
// tabs between cells, "s:" before a text and "n:" before a number. The last test needs no reader:
// it feeds in sheets past the limits and checks the error and the bytes on disk.
CellValue text(std::string s) { return CellValue(std::move(s)); }

class XlsWriter : public PythonReadBack {
 protected:
  XlsWriter() : PythonReadBack("xlrd", VOK_READ_XLS_SCRIPT) {}
};

TEST_F(XlsWriter, TextsNumbersAndEmptyCellsReadBack) {
  // The rows differ in length on purpose: four rows, the longest with six cells, give 4x6. An
  // empty cell prints nothing between its tabs, while an empty text prints "s:" and zero prints
  // "n:0.0", so the three cannot be confused. The text starting with "=" must come back as text,
  // not as a formula.
  PlainSheet sheet;
  sheet.name = "Año ñandú";
  sheet.rows = {
      {text("Peña"), 1234.5, {}, text("¿Qué edad?")},
      {},
      {{}, -0.75, 0.0, text("á é í ó ú Ñ")},
      {text("€ y 😀"), 1e15, 42.0, text("=SUMA(A1:A2)"), text("Peña"), text("")},
  };
  write_xls(dir_ / "libro.xls", sheet);
  EXPECT_EQ(read_back(dir_ / "libro.xls"),
            "biff 80 codepage 1200\n"
            "sheet Año ñandú 4x6\n"
            "s:Peña\tn:1234.5\t\ts:¿Qué edad?\n"
            "\n"
            "\tn:-0.75\tn:0.0\ts:á é í ó ú Ñ\n"
            "s:€ y 😀\tn:1000000000000000.0\tn:42.0\ts:=SUMA(A1:A2)\ts:Peña\ts:\n");
}

TEST_F(XlsWriter, ObservedRecordsLayoutReadsBack) {
  PlainSheet sheet;
  // Codes such as "000012345" are texts so that their leading zeros survive. The last row ends in
  // an empty cell, which adds no tab to its line though the sheet still counts four columns. The
  // name is left unset, so the default "Hoja1" is expected.
  sheet.rows = {
      {text("PELMORA - TEKAR")},
      {text("REGISTROS OBSERVADOS EN LAS VARIABLES: Edad, Fecha, Plaza, Financiador, Etnia, Establec, Servicio")},
      {text("FECHA DE IMPRESION: 22-12-2026")},
      {},
      {text("cod_2000"), text("num_pag"), text("plaza"), text("dni")},
      {text("000012345"), 12.0, {}, text("40123456")},
      {text("000012346"), 3.0, text("PS-0001"), {}},
  };
  write_xls(dir_ / "observados.xls", sheet);
  EXPECT_EQ(read_back(dir_ / "observados.xls"),
            "biff 80 codepage 1200\n"
            "sheet Hoja1 7x4\n"
            "s:PELMORA - TEKAR\n"
            "s:REGISTROS OBSERVADOS EN LAS VARIABLES: Edad, Fecha, Plaza, Financiador, Etnia, Establec, Servicio\n"
            "s:FECHA DE IMPRESION: 22-12-2026\n"
            "\n"
            "s:cod_2000\ts:num_pag\ts:plaza\ts:dni\n"
            "s:000012345\tn:12.0\t\ts:40123456\n"
            "s:000012346\tn:3.0\ts:PS-0001\n");
}

// Texts of many lengths in both encodings, so that shared strings run over many records
// and split inside strings of either kind; every third text repeats an earlier one.
TEST_F(XlsWriter, SeventyThousandTextsReadBack) {
  PlainSheet sheet;
  std::string expected = "biff 80 codepage 1200\nsheet Hoja1 7000x10\n";
  for (int r = 0; r < 7000; ++r) {
    auto& row = sheet.rows.emplace_back();
    for (int c = 0; c < 10; ++c) {
      const int n = r * 10 + c;
      // Cell 8, for example, takes id 4 and so repeats the text of cell 4, "ñ 4 xxxx".
      const int id = n % 3 == 2 ? n / 2 : n;
      // "ñ" fits in one byte per character but "€" needs two, so every seventh id forces the wide
      // encoding. The padding runs from 0 to 22 characters.
      std::string s = fmt::format("{} {} {}", id % 7 == 0 ? "€" : "ñ", id, std::string(id % 23, 'x'));
      // The expected line must be extended before the text is moved into the row.
      expected += (c > 0 ? "\ts:" : "s:") + s;
      row.push_back(text(std::move(s)));
    }
    expected += '\n';
  }
  write_xls(dir_ / "textos.xls", sheet);
  EXPECT_EQ(read_back(dir_ / "textos.xls"), expected);
}

// Sizes around the end of the mini stream, a string longer than one record, and a file
// big enough to need FAT sectors beyond those the header lists.
TEST_F(XlsWriter, WorkbooksOfEverySizeReadBack) {
  struct Case {
    int cells;
    size_t length;
  };
  // Streams under 4096 bytes live in the mini stream, and a record holds at most 8224 bytes, fewer
  // than the 9000 characters of the fourth case. The last case has at least 9,000,000 bytes of
  // text; the header lists 109 FAT sectors, which at 512 bytes a sector cover about 7.1 million.
  for (const Case& c : {Case{1, 3300}, Case{1, 3500}, Case{1, 3700}, Case{2, 9000}, Case{300, 30000}}) {
    SCOPED_TRACE(fmt::format("{} x {}", c.cells, c.length));
    PlainSheet sheet;
    std::string expected = fmt::format("biff 80 codepage 1200\nsheet Hoja1 {}x1\n", c.cells);
    for (int i = 0; i < c.cells; ++i) {
      // The leading index keeps the texts distinct, so sharing equal strings cannot shrink the
      // file.
      std::string s = std::to_string(i) + std::string(c.length, i % 2 == 0 ? 'a' : 'z');
      expected += "s:" + s + "\n";
      sheet.rows.push_back({text(std::move(s))});
    }
    write_xls(dir_ / "tamano.xls", sheet);
    EXPECT_EQ(read_back(dir_ / "tamano.xls"), expected);
  }
}

TEST_F(XlsWriter, FullSheetOfRowsReadsBack) {
  PlainSheet sheet;
  for (int r = 1; r <= 65536; ++r) sheet.rows.push_back({static_cast<double>(r)});
  write_xls(dir_ / "lleno.xls", sheet);
  const std::string listing = read_back(dir_ / "lleno.xls");
  // The first line ends at offset 21, so a search from 30 starts inside the sheet line and finds
  // its end. Comparing only the head and the tail keeps a failure from printing 65536 rows.
  EXPECT_EQ(listing.substr(0, listing.find('\n', 30) + 1), "biff 80 codepage 1200\nsheet Hoja1 65536x1\n");
  EXPECT_TRUE(listing.ends_with("\nn:65535.0\nn:65536.0\n"));
}

// A width of n characters is kept as the spreadsheet keeps it, n digits and the column's
// padding, so that n digits show; the columns past the last width keep the default.
TEST_F(XlsWriter, ColumnWidthsReadBack) {
  PlainSheet sheet;
  sheet.rows = {{text("plaza"), text("dni"), 1.0}};
  // Widths read back in 1/256 of a digit, with 7 pixels a digit and 5 of padding: 12 gives 89
  // pixels, and 89 * 256 / 7 is 3254 once cut down. Below one character the scale is 12 pixels a
  // character, so 0.5 gives 6 pixels and 219. Columns D to G have widths but no cells.
  sheet.column_widths = {12, 12, 8.43, 0.5, 40, 0, 255};
  write_xls(dir_ / "anchos.xls", sheet);
  EXPECT_EQ(read_back(dir_ / "anchos.xls"),
            "biff 80 codepage 1200\n"
            "sheet Hoja1 1x3\n"
            "width A 3254\n"
            "width B 3254\n"
            "width C 2340\n"
            "width D 219\n"
            "width E 10422\n"
            "width F 0\n"
            "width G 65462\n"
            "s:plaza\ts:dni\tn:1.0\n");
}

TEST_F(XlsWriter, ReplacesAnEarlierWorkbook) {
  write_xls(dir_ / "observados.xls", PlainSheet{"Hoja1", {{text("antes")}}});
  write_xls(dir_ / "observados.xls", PlainSheet{"Hoja1", {{text("después")}}});
  EXPECT_EQ(read_back(dir_ / "observados.xls"), "biff 80 codepage 1200\nsheet Hoja1 1x1\ns:después\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted before the comparison, which also
  // shows that no temporary file stays behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"listing.txt", "observados.xls"}));
}

TEST(XlsWriterLimits, SheetsBeyondTheFormatThrowAndLeaveTheEarlierFile) {
  fixtures::TempFolder dir;
  const fs::path book = dir / "observados.xls";
  write_xls(book, PlainSheet{"Hoja1", {{text("antes")}}});
  const std::string before = read_file(book);

  struct Case {
    const char* what;
    PlainSheet sheet;
    const char* message;
  };
  std::vector<Case> cases;
  // Each size here is just past its limit: 65536 rows, 256 columns, 31 characters in a name, 32767
  // in a text and 255 in a width. Cells are named by column letter and row from 1, so the NAN in
  // the second row and column is B2.
  cases.push_back({"rows", PlainSheet{"Hoja1", std::vector<std::vector<CellValue>>(65537)}, "65537 filas"});
  cases.push_back({"columns", PlainSheet{"Hoja1", {std::vector<CellValue>(257, 1.0)}}, "257 columnas"});
  cases.push_back({"number", PlainSheet{"Hoja1", {{1.0}, {2.0, NAN}}}, "celda B2"});
  cases.push_back({"empty name", PlainSheet{"", {}}, "no puede ser el nombre de una hoja"});
  cases.push_back({"long name", PlainSheet{std::string(32, 'h'), {}}, "no puede ser el nombre de una hoja"});
  cases.push_back({"bracket", PlainSheet{"Hoja[1]", {}}, "no puede ser el nombre de una hoja"});
  cases.push_back({"long text", PlainSheet{"Hoja1", {{text(std::string(32768, 'a'))}}}, "celda A1"});
  cases.push_back({"widths", PlainSheet{"Hoja1", {}, std::vector<double>(257, 8.0)}, "anchos para 257 columnas"});
  cases.push_back({"wide", PlainSheet{"Hoja1", {}, {8, 255.5}}, "la columna B no puede tener 255.5 caracteres de ancho"});
  cases.push_back({"negative", PlainSheet{"Hoja1", {}, {-1}}, "la columna A no puede tener -1 caracteres de ancho"});
  cases.push_back({"not a number", PlainSheet{"Hoja1", {}, {NAN}}, "la columna A no puede tener"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      write_xls(book, c.sheet);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      // The message must name the target file as well as the cause. An exception of another type
      // is not caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find(book.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_file(book), before);
  }
  // Only the first workbook may remain, so a refused write leaves no partial file either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vok::workbook
