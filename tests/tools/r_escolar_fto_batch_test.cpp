// The school-health report through the headless driver: a small synthetic register month
// with a few school-health records of its own, imported into a fresh program folder; the
// workbook made from the shipped template read back by an independent reader (Debian's
// python3-openpyxl): its sheet, captions, header cells and counts.

#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(SchoolHealthBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  const fs::path vokdat = tmp / "VOKDAT";
  synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
  fixtures::write_month(
      vokdat, 2019, 3,
      {fixtures::rec("cod_2000=000005000 dia=15 edad=4 tip_edad=A sexo=M servicio=N", {"DZ271  DA "}),
       fixtures::rec("cod_2000=000005000 dia=16 edad=3 tip_edad=A sexo=F servicio=N", {"DB99      "})},
      {fixtures::page("cod_2000=000005000 num_pag=1 plaza=12345678901 cod_servsa=302305")});
  const fs::path book = tmp / "escolar.xlsx";
  const fixtures::ProcessResult run = fixtures::import_march_and_run(tmp, vokdat, "r_escolar_fto", book);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Listo...."), std::string::npos) << run.out;

  const std::string script =
      "print('|'.join(wb.sheetnames))\n"
      "h = wb['Hoja1']\n"
      "print(h['A1'].value, '|', h['C4'].value, '|', h['E13'].value, h['G759'].value, h['G760'].value, h['E12'].value)\n"
      "print(h['B138'].value, '|', h['B139'].value, '|', h['B744'].value)\n"
      "print(h['F200'].value, h['F199'].value)\n";
  const fixtures::ProcessResult read = fixtures::read_with_openpyxl(script, book);
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "Hoja1\n"
            "SALUD ESCOLAR | 01-31 MARZO 2019 | 1 1 0 1\n"
            "Enfermedades infecciosas intestinales (A00-A09) | Masculino (A00-A09) | Factores suplementarios relacionados "
            "con causas de morbilidad y de mortalidad clasificadas en otra parte (Y90-Y98)\n"
            "1 0\n");
}

}  // namespace
}  // namespace vok
