// The export of the observed records to observados.xls.

#include "talvero/import/monthly/observados_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "platform/workbook/cell_reference.h"
#include "talvero/import/monthly/observed_records.h"
#include "tests/platform/workbook/python_read_back.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using workbook::CellValue;

// An observed-records table of two rows.
fs::path write_observed(const testing::ImportFolder& f) {
  const fs::path path = f.root() / "Temp" / "~OBS0001.tmp";
  // The values stand between bars in the order of observed_fields(). The second row leaves dni and
  // et blank and gives edad a 0, so the sheet test can tell an empty cell from a zero.
  fixtures::write_table(path, observed_fields(),
                        {"000006208|001|1|2|2019|3|15|||N|N|HC0001||30|A|F|1|80",
                         "000006208|001|1|4|2019|3|15|12345678901|301101|X|Q|PEÑA||0|A|F|1|"});
  return path;
}

TEST(ObservadosExport, TheSheetHasItsHeaderTheFieldNamesAndTheRecords) {
  testing::ImportFolder f;
  // The printing date is handed in rather than read from the clock, which keeps the third heading
  // row fixed: 2019-04-02 is printed day first, as 02-04-2019.
  const workbook::PlainSheet sheet = observados_sheet(dbf::Table::open(write_observed(f), dbf::Access::ReadOnly),
                                                      dbf::Date::from_ymd(2019, 4, 2));
  // Four heading rows, the last of them empty, then the field names and the two records. The rows
  // below are indexed without a further check, so a wrong count has to stop the test here.
  ASSERT_EQ(sheet.rows.size(), 7u);
  EXPECT_EQ(sheet.rows[0], (std::vector<CellValue>{std::string("PELMORA - TEKAR")}));
  EXPECT_EQ(sheet.rows[1], (std::vector<CellValue>{std::string(
                               "REGISTROS OBSERVADOS EN LAS VARIABLES: Edad, Fecha, Plaza, Financiador, Etnia, "
                               "Establec, Servicio")}));
  EXPECT_EQ(sheet.rows[2], (std::vector<CellValue>{std::string("FECHA DE IMPRESION: 02-04-2019")}));
  EXPECT_TRUE(sheet.rows[3].empty());
  std::vector<CellValue> names;
  for (const char* n : {"cod_2000", "nom_lote", "num_pag", "num_reg", "ano", "mes", "dia", "plaza", "cod_servsa",
                        "establec", "servicio", "fichafam", "dni", "edad", "tip_edad", "sexo", "fi", "et"})
    names.emplace_back(std::string(n));
  EXPECT_EQ(sheet.rows[4], names);
  // A default CellValue is an empty cell. The blank dni and the blank et must come out as this,
  // while the edad of 0 stays the number 0.0.
  const CellValue none;
  EXPECT_EQ(sheet.rows[6],
            (std::vector<CellValue>{std::string("000006208"), std::string("001"), 1.0, 4.0, 2019.0, 3.0, 15.0,
                                    std::string("12345678901"), std::string("301101"), std::string("X"),
                                    std::string("Q"), std::string("PEÑA"), none, 0.0, std::string("A"),
                                    std::string("F"), std::string("1"), none}));
  // A character wider than the field or its name: cod_2000 9, nom_lote the name's 8, plaza 11, dni 18.
  ASSERT_EQ(sheet.column_widths.size(), names.size());
  EXPECT_EQ(sheet.column_widths[0], 10);
  EXPECT_EQ(sheet.column_widths[1], 9);
  EXPECT_EQ(sheet.column_widths[7], 12);
  EXPECT_EQ(sheet.column_widths[12], 19);
}

// observados.xls as an independent reader (Debian's python3-xlrd) sees it.
class ObservadosWorkbook : public workbook::PythonReadBack {
 protected:
  ObservadosWorkbook() : PythonReadBack("xlrd", VOK_READ_XLS_SCRIPT) {}
};

// Each column shows its field's widest value and its heading whole: the file keeps the
// width in 256ths of a digit with the column's padding of 5 pixels (a digit being 7).
TEST_F(ObservadosWorkbook, EachColumnIsAsWideAsItsFieldAndItsHeading) {
  testing::ImportFolder f;
  export_observados(f.session, write_observed(f));
  std::map<std::string, double> shown;  // column letters -> the digits it shows
  std::istringstream listing(read_back(f.root() / "observados.xls"));
  // A line counts when it reads as the word width, a column and a number. Lines of another shape
  // fail one of the reads or the comparison and are passed over.
  for (std::string line; std::getline(listing, line);) {
    std::istringstream words(line);
    std::string word, column;
    double units = 0;
    // Units go back to pixels, lose the padding and become digits again: 2816 units are 11 digits
    // or 77 pixels, less 5 leaves 72, which shows about 10.3 digits.
    if (words >> word >> column >> units && word == "width") shown[column] = (units / 256 * 7 - 5) / 7;
  }
  const std::vector<dbf::FieldDef>& fields = observed_fields();
  // One width is needed for each field. Without this check a column absent from the listing would
  // enter the map as 0 through the operator[] below.
  ASSERT_EQ(shown.size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(fields[i].name);
    // Column letters count from 1 while the fields count from 0, so field 0 is A, plaza at index 7
    // is H and dni at index 12 is M.
    const std::string column = workbook::column_letters(static_cast<uint32_t>(i + 1));
    EXPECT_GE(shown[column], std::max<double>(fields[i].length, fields[i].name.size()));
  }
  EXPECT_GE(shown["H"], 11);  // plaza: eleven digits
  EXPECT_GE(shown["M"], 18);  // dni
}

TEST(ObservadosExport, WritesTheWorkbookInTheProgramFolderAndOpensIt) {
  // Both outcomes of opening the workbook are run, each in a folder of its own, so that a file or
  // message from the first cannot satisfy the second.
  for (const bool spreadsheet : {true, false}) {
    testing::ImportFolder f;
    f.ui.handoff = spreadsheet ? ui::Handoff::Opened : ui::Handoff::NoApplication;
    export_observados(f.session, write_observed(f));
    const fs::path workbook = f.root() / "observados.xls";
    EXPECT_GT(fs::file_size(workbook), 0u);
    // The workbook is handed over for opening once in either case. A missing application changes
    // the message, not the export.
    EXPECT_EQ(f.ui.opened, std::vector<fs::path>{workbook});
    if (spreadsheet) {
      EXPECT_TRUE(f.ui.messages.empty());
    } else {
      ASSERT_EQ(f.ui.messages.size(), 1u);
      // The message breaks its lines with a carriage return alone and ends in the workbook's full
      // path, since the file stays in the folder although nothing opened it.
      EXPECT_EQ(f.ui.messages[0].text,
                "No se puede procesar el archivo porque no tiene la aplicación\r"
                "Microsoft Excel instalada en su computador.\r" +
                    workbook.string());
      EXPECT_EQ(f.ui.messages[0].icon, ui::Icon::Stop);
    }
  }
}

}  // namespace
}  // namespace vok::talvero
