// The nominal vaccination register through the headless driver: a synthetic register month
// imported into a fresh program folder, a 2018 year table of two vaccinated persons beside
// it, and the workbook opened by an independent reader (Debian's python3-openpyxl): both
// sheets, the captions and heading cells of the shipped template, and the person rows.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(NominalRegisterBatch, WritesTheRegisterOfA2018Period) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 100});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  const fs::path program = tmp / "talvero";
  const dbf::Table imported = dbf::Table::open(program / "2019" / "vok_2019.dbf", dbf::Access::ReadOnly);
  const std::string estab(imported.row(0).text(imported.field("cod_estab")));
  fs::create_directories(program / "2018");
  fixtures::write_year_table(
      program / "2018", "vok", 2018,
      {fixtures::rec(fmt::format("cod_estab={} fecha=2018-05-10 dni=12345678 edad=104", estab), {"D90712 DA "}),
       fixtures::rec(fmt::format("cod_estab={} fecha=2018-05-11 dni=87654321 edad=1", estab), {"D90585 DU "})});
  const fs::path book = tmp / "a1a2.xlsx";
  const fixtures::ProcessResult run = fixtures::run_talvero_batch(
      tmp, {"_vmfechaini=01-05-2018", "_vmfechafin=31-05-2018", "run", "r_inmun_fto_a1_a2", "--out", book.string()});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.worksheets[0]\n"
      "print('|'.join(wb.sheetnames))\n"
      "print(ws['A12'].value, '|', ws['F12'].value, '|', ws['B5'].value)\n"
      "print(ws['B13'].value, ws['DN13'].value, ws['B14'].value, ws['F14'].value, ws['B15'].value)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "Registro A1-A2|Fuera de Esquema\n"
            "Ubigeo / Establecimiento | BCG - Dosis 1/DU - 1 d | 01-31 MAYO 2018\n"
            "12345678 10-05-2018 87654321 11-05-2018 None\n");
}

}  // namespace
}  // namespace vok
