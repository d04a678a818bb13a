// r_bucal_ppr through the headless driver: a synthetic register month imported into a
// fresh program folder and synthetic year tables of 2015 and 2016 beside it, all with their
// oral-health visits; each era's workbook opened by an independent reader (Debian's
// python3-openpyxl) with its sheets, its title, its heading cells and counts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(OralHealthResultsBatch, EachEraWritesItsSheetsWithTheirCaptionsAndHeadings) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT",
                        {.year = 2019, .first_month = 3, .last_month = 3, .records = 400, .oral_health_per_mille = 300});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"})
                .status,
            0);
  for (const int year : {2015, 2016}) {
    fs::create_directories(tmp / "talvero" / std::to_string(year));
    synth::write_year_care_table(tmp / "talvero" / std::to_string(year) / fmt::format("vok_{}.dbf", year),
                                 {.year = year, .first_month = 3, .last_month = 3, .records = 400,
                                  .oral_health_per_mille = 300});
  }
  const struct {
    int year;
    const char* listing;  // sheet names; per sheet its title, its period cell and whether it counted
  } cases[] = {
      {2015, "Hoja1\nREPORTE DE AVANCE DE METAS FÍSICAS - PpR - SALUD BUCAL|G3=01-31 MARZO 2015|counted\n"},
      {2016, "VOK-SBUCAL|VOK-PSE\nREPORTE DE AVANCE DE METAS FÍSICAS - PpR - SALUD BUCAL|J3=01-31 MARZO 2016|counted\n"
             "REPORTE DE AVANCE DE METAS FÍSICAS - PpR - SALUD BUCAL - SALUD ESCOLAR|J3=01-31 MARZO 2016|counted\n"},
      {2019, "VOK-SBUCAL\nREPORTE DE AVANCE DE METAS FÍSICAS - PpR - SALUD BUCAL|J5=01-31 MARZO 2019|counted\n"},
  };
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "print('|'.join(wb.sheetnames))\n"
      "for ws in wb.worksheets:\n"
      "  cell = 'G3' if ws.title == 'Hoja1' else ('J3' if ws['J3'].value else 'J5')\n"
      "  counted = sum(c.value for row in ws.iter_rows() for c in row if type(c.value) in (int, float)) > 0\n"
      "  print(ws['A1'].value + '|' + cell + '=' + str(ws[cell].value) + ('|counted' if counted else ''))\n";
  for (const auto& c : cases) {
    const fs::path book = tmp / fmt::format("bucal{}.xlsx", c.year);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {fmt::format("_vmfechaini=01-03-{}", c.year), fmt::format("_vmfechafin=31-03-{}", c.year), "run",
              "r_bucal_ppr", "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Procesando ..."), std::string::npos) << run.out;
    const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, c.listing) << c.year;
  }
}

}  // namespace
}  // namespace vok
