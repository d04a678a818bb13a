// The Form B reports through the headless driver: a synthetic register month imported into
// a fresh program folder, a 2017 year table beside it, and each report's workbook for a
// period of 2017 and of 2019 opened by an independent reader (Debian's python3-openpyxl):
// the sheet, a caption, the header cells and the data rows from row 17.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(FormBBatch, WritesBothReportsForEachEra) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 300});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  const fs::path program = tmp / "talvero";
  const dbf::Table imported = dbf::Table::open(program / "2019" / "vok_2019.dbf", dbf::Access::ReadOnly);
  const std::string estab(imported.row(0).text(imported.field("cod_estab")));
  fs::create_directories(program / "2017");
  fixtures::write_year_table(program / "2017", "vok", 2017,
                             {fixtures::rec(fmt::format("cod_estab={} fecha=2017-03-10 edad=55", estab), {"D90723 D1 "})});
  // The scope: that establishment's DISA.
  std::string disa;
  const dbf::Table establec = dbf::Table::open(program / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  for (uint32_t r = 0; r < establec.record_count() && disa.empty(); ++r)
    if (establec.row(r).text(establec.field("cod_estab")) == estab) disa = establec.row(r).text(establec.field("cod_disa"));
  ASSERT_FALSE(disa.empty());
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Form B - Niño, MER y otros']\n"
      "print('|'.join(wb.sheetnames), '|', ws['A7'].value, '|', ws['E16'].value, '|', ws['B7'].value)\n"
      "rows = [r for r in range(17, ws.max_row + 1) if ws.cell(r, 1).value]\n"
      "print(len(rows) > 0, all(isinstance(ws.cell(r, 5).value, (int, float)) for r in rows),\n"
      "      all(len(ws.cell(r, 1).value) == 20 for r in rows))\n";
  for (const int year : {2017, 2019})
    for (const char* module : {"r_inmun_fto_b1_b2", "r_inmun_fto_b1_b2_reshab"}) {
      const fs::path book = tmp / fmt::format("{}_{}.xlsx", module, year);
      const fixtures::ProcessResult run = fixtures::run_talvero_batch(
          tmp, {"--scope", "2", disa,
                fmt::format("_vmfechaini=01-03-{}", year), fmt::format("_vmfechafin=31-03-{}", year), "run", module,
                "--out", book.string()});
      ASSERT_EQ(run.status, 0) << module << " " << year << "\n" << run.out;
      const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
      ASSERT_EQ(read.status, 0) << read.out;
      // The residence edition writes only counted rows: the synthetic month keys vaccines.
      EXPECT_EQ(read.out, fmt::format("Form B - Niño, MER y otros | Periodo: | BCG - Dosis 1/DU - 1 d | 01-31 MARZO {}\n"
                                      "True True True\n",
                                      year))
          << module << " " << year;
    }
}

}  // namespace
}  // namespace vok
