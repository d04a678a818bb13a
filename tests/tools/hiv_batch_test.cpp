// The HIV report through the headless driver: a fresh program folder laid out by the driver,
// catalogs and years written by the fixture builder, each era's workbook opened by an
// independent reader (Debian's python3-openpyxl) with its sheets, a caption, the header
// cells and a count.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"
#include "tests/tools/batch_run.h"

namespace vok {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

TEST(HivBatch, EachEraWritesItsSheetsWithCaptionsHeaderCellsAndCounts) {
  fixtures::TempFolder tmp;
  // Run for its side effect, the laid-out program folder that the catalogs and year tables are
  // then written into; its status is not looked at.
  fixtures::run_talvero_batch(tmp, {"run", "r_vih_fto"});
  talvero::testing::write_record_catalogs(
      tmp / "talvero" / "Datos", {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
      {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
  // The same three records go into every year, dated 2 March to fall inside the period run below,
  // so the cases differ only by the year's form.
  for (const int year : {2014, 2015, 2019}) {
    const std::string at = fmt::format("cod_estab=000000001 fecha={}-03-02 ", year);
    fs::create_directories(tmp / "talvero" / std::to_string(year));
    // A slot is ten characters wide: "D" and the code padded to seven, then a three-character
    // marker, as in "DU317  " and "1  ". The blanks keep the marker in its columns.
    fixtures::write_year_table(tmp / "talvero" / std::to_string(year), "vok", year,
                               {rec(at + "sexo=F edad=120", {"DA64X6 CE ", "DU317  1  "}),
                                rec(at + "sexo=M edad=130", {"DA64X6 HSH", "DA64X4    "}),
                                rec(at + "nom_lote=VHM edad=120", {"D86780 HSH", "DZ000  TTS"})});
  }
  const struct {
    int year;
    std::string sheets;
    std::string sheet;
    std::vector<std::string> cells;
    // One value per entry of cells, in the same order, joined by "|". A counted zero reads "0", as
    // E113 does in 2015, where an empty cell would read "None".
    std::string values;
  } cases[] = {
      {2014, "Hoja1", "Hoja1", {"B4", "N4", "C4", "B14", "G14", "H14", "AA14"},
       "Periodo:|- - -|01-31 MARZO 2014|Síndrome de dolor abdominal bajo (A64X6)|1|1|1"},
      {2015, "ITS-VIH", "ITS-VIH", {"B6", "H7", "N120", "B112", "E112", "E113"},
       "DISA:|2015|" + fixtures::run_date_today() + "|Síndrome de dolor abdominal bajo (A64X6)|1|0"},
      {2019, "ITS-VIH|Brigadas Móviles", "Brigadas Móviles", {"C13", "F7", "B17", "D17", "H26"},
       "HSH|2019|Prueba rápida de sífilis (86780)|1|1"},
  };
  for (const auto& c : cases) {
    const fs::path book = tmp / fmt::format("vih{}.xlsx", c.year);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {fmt::format("_vmfechaini=01-03-{}", c.year), fmt::format("_vmfechafin=31-03-{}", c.year), "run",
              "r_vih_fto", "--out", book.string()});
    // EXPECT rather than ASSERT, so a year that fails still lets the later ones run.
    EXPECT_EQ(run.status, 0) << run.out;
    std::string script = "print('|'.join(wb.sheetnames))\nws = wb['" + c.sheet + "']\n";
    for (const std::string& cell : c.cells) script += "print('" + cell + "=' + str(ws['" + cell + "'].value))\n";
    const fixtures::ProcessResult read = fixtures::read_with_openpyxl(script, book);
    EXPECT_EQ(read.status, 0) << read.out;
    std::string expected = c.sheets + "\n";
    // Walks values in step with cells: for 2014 the first bar is at 8, which gives "B4=Periodo:"
    // and moves from to 9. The last value has no bar, so substr takes the rest and from becomes
    // npos; a further cell would then make substr throw std::out_of_range.
    size_t from = 0;
    for (const std::string& cell : c.cells) {
      const size_t bar = c.values.find('|', from);
      expected += cell + "=" + c.values.substr(from, bar - from) + "\n";
      from = bar == std::string::npos ? bar : bar + 1;
    }
    EXPECT_EQ(read.out, expected) << c.year;
  }
}

}  // namespace
}  // namespace vok
