// The family-health report through the headless driver: a small synthetic register month
// with a few family-health records of its own, imported into a fresh program folder; the
// workbook made from the shipped template read back by an independent reader (Debian's
// python3-openpyxl): its three sheets, captions, header cells and counts.

#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(FamilyHealthBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  const fs::path vokdat = tmp / "VOKDAT";
  synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
  fixtures::write_month(
      vokdat, 2019, 3,
      {fixtures::rec("cod_2000=000005000 dia=15 edad=5 tip_edad=A sexo=M servicio=C", {"DA09X     "}),
       fixtures::rec("cod_2000=000005000 dia=16 edad=40 tip_edad=A sexo=F servicio=N", {"DJ069     ", "DJ00      "})},
      {fixtures::page("cod_2000=000005000 num_pag=1 plaza=12345678901 cod_servsa=302101")});
  const fs::path book = tmp / "familiar.xlsx";
  const fixtures::ProcessResult run = fixtures::import_march_and_run(tmp, vokdat, "r_familiar_fto", book);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Listo...."), std::string::npos) << run.out;

  const std::string script =
      "print('|'.join(wb.sheetnames))\n"
      "a, p, m = wb['ACTIVIDADES'], wb['PROFESIONAL'], wb['MORBILIDAD']\n"
      "print(a['A1'].value, '|', a['F5'].value, '|', a['H18'].value, a['I16'].value)\n"
      "print(p['A14'].value, p['I14'].value, p['J14'].value, p['J13'].value, '|', p['C17'].value)\n"
      "print(m['E16'].value, '|', m['E17'].value, '|', m['E622'].value)\n"
      "print(m['F17'].value, m['I276'].value)\n";
  const fixtures::ProcessResult read = fixtures::read_with_openpyxl(script, book);
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "ACTIVIDADES|PROFESIONAL|MORBILIDAD\n"
            "SALUD FAMILIAR | 01-31 MARZO 2019 | 0 1\n"
            "12345678901 1 2 =SUM(J14:J14) | ** Código PLAZA no figura en el maestro de Personal, VERIFIQUE\n"
            "Enfermedades infecciosas intestinales (A00-A09) | Masculino (A00-A09) | Factores suplementarios relacionados "
            "con causas de morbilidad y de mortalidad clasificadas en otra parte (Y90-Y98)\n"
            "1 2\n");
}

}  // namespace
}  // namespace vok
