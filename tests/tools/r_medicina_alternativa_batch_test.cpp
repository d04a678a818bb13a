// The alternative-medicine report through the headless driver: a small synthetic register
// month with a page of the acupuncture unit and one of another unit, imported into a fresh
// program folder; the workbook made from the shipped template read back by an independent
// reader (Debian's python3-openpyxl): its sheet, captions, header cells and counts.

#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(AlternativeMedicineBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  const fs::path vokdat = tmp / "VOKDAT";
  synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
  fixtures::write_month(
      vokdat, 2019, 3,
      {fixtures::rec("cod_2000=000005000 num_pag=1 dia=15 edad=15 tip_edad=A sexo=F establec=N", {"D97810    "}),
       fixtures::rec("cod_2000=000005000 num_pag=2 dia=16 edad=40 tip_edad=A sexo=M establec=N",
                     {"DZ5102    ", "DM545     "})},
      {fixtures::page("cod_2000=000005000 num_pag=1 plaza=00000000000 cod_servsa=301902"),
       fixtures::page("cod_2000=000005000 num_pag=2 plaza=00000000000 cod_servsa=302101")});
  const fs::path book = tmp / "alternativa.xlsx";
  const fixtures::ProcessResult run = fixtures::import_march_and_run(tmp, vokdat, "r_medicina_alternativa", book);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Listo...."), std::string::npos) << run.out;

  const std::string script =
      "print('|'.join(wb.sheetnames))\n"
      "r = wb['Reporte1']\n"
      "print(r['B2'].value, '|', r['D9'].value, '|', r['B44'].value, '|', r['T66'].value)\n"
      "print(r['D22'].value, r['F22'].value, r['D35'].value, r['F35'].value, r['C23'].value, r['H44'].value)\n"
      "print(r['D67'].value, r['T68'].value, r['D68'].value)\n";
  const fixtures::ProcessResult read = fixtures::read_with_openpyxl(script, book);
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "Reporte1\n"
            "MEDICINA ALTERNATIVA Y COMPLEMENTARIA | 01-31 MARZO 2019 | Acupuntura | Z5102\n"
            "1 1 1 1 0 1\n"
            "0 1 0\n");
}

}  // namespace
}  // namespace vok
