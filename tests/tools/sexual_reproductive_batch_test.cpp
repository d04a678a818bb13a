// The sexual and reproductive health reports through the headless driver: a small synthetic
// register month with records of their own, imported into a fresh program folder; the
// workbook made from the shipped template read back by an independent reader (Debian's
// python3-openpyxl): its sheet, captions, header cells and counts.

#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// Imports a synthetic March 2019 with `records` of its own into a fresh program folder under
// `tmp`, runs `module` over March and returns the workbook's path; the driver's lines go to
// `out`.
fs::path run_report(const fixtures::TempFolder& tmp, const std::vector<fixtures::Line>& records, const std::string& module,
                    std::string& out) {
  const fs::path vokdat = tmp / "VOKDAT";
  synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
  fixtures::write_month(vokdat, 2019, 3, records,
                        {fixtures::page("cod_2000=000005000 num_pag=1 plaza=12345678901 cod_servsa=302101")});
  EXPECT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + vokdat.string() + "/", "import", "2019", "03"}).status, 0);
  const fs::path book = tmp / (module + ".xlsx");
  const fixtures::ProcessResult run = fixtures::run_talvero_batch(
      tmp, {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", module, "--out", book.string()});
  EXPECT_EQ(run.status, 0) << run.out;
  out = run.out;
  return book;
}

TEST(FamilyPlanningBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  std::string out;
  const fs::path book = run_report(tmp, {fixtures::rec("cod_2000=000005000 dia=15 edad=25 tip_edad=A sexo=F", {"D58300    ", "DZ000  3  "}),
       fixtures::rec("cod_2000=000005000 dia=16 edad=40 tip_edad=A sexo=M", {"DZ3009    ", "DZ000  5  "})}, "r_planif_fto", out);
  EXPECT_NE(out.find("Listo...."), std::string::npos) << out;
  EXPECT_EQ(out.find("No existe el archivo"), std::string::npos) << out;

  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Reporte1']\n"
      "print('|'.join(wb.sheetnames), '|', ws['B2'].value, '|', ws['C8'].value, ws['D8'].value)\n"
      "print(ws['J17'].value, ws['J18'].value, ws['L29'].value, ws['L30'].value, ws['P31'].value)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "Reporte1 | FORMATO 205 | Periodo: 01-31 MARZO 2019\n"
            "1 3 0 5 0\n");
}

TEST(MaternalBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  std::string out;
  const fs::path book = run_report(tmp, {fixtures::rec("cod_2000=000005000 dia=15 edad=25 tip_edad=A sexo=F", {"DZ3591 1  "}),
       fixtures::rec("cod_2000=000005000 dia=16 edad=12 tip_edad=D sexo=M", {"DP210     "})}, "r_matern_fto", out);
  EXPECT_NE(out.find("Listo...."), std::string::npos) << out;

  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Hoja1']\n"
      "print('|'.join(wb.sheetnames), '|', ws['A8'].value, '|', ws['G5'].value, ws['H5'].value)\n"
      "print(ws['C12'].value, ws['F12'].value, ws['Z31'].value, ws['AF44'].value, ws['W25'].value)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "Hoja1 | CONTROL PRENATAL | Periodo: 01-31 MARZO 2019\n"
            "1 1 1 0 0\n");
}

TEST(DeliveryBatch, FillsTheShippedTemplateWithOneRowPerDisa) {
  fixtures::TempFolder tmp;
  std::string out;
  const fs::path book = run_report(tmp, {fixtures::rec("cod_2000=000005000 dia=15 edad=25 tip_edad=A sexo=F", {"DZ386     "})}, "r_parto_fto", out);
  EXPECT_NE(out.find("Listo...."), std::string::npos) << out;

  // Every row a DISA "_NN" with 28 numbers in its blocks' columns, and the three live
  // births of the record among them.
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Hoja1']\n"
      "cols = [c for b in range(4) for c in list(range(3 + 8 * b, 8 + 8 * b)) + [9 + 8 * b, 10 + 8 * b]]\n"
      "rows = [r for r in range(17, ws.max_row + 1) if ws.cell(r, 1).value]\n"
      "print('|'.join(wb.sheetnames), '|', ws['A14'].value, '|', ws['B6'].value, ws['C6'].value)\n"
      "print(len(rows) > 0, all(len(ws.cell(r, 1).value) == 3 and ws.cell(r, 1).value[0] == '_' for r in rows),\n"
      "      all(isinstance(ws.cell(r, c).value, (int, float)) for r in rows for c in cols),\n"
      "      sum(ws.cell(r, c).value for r in rows for c in (9, 17, 25, 33)) >= 3)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "Hoja1 | Código | Periodo: 01-31 MARZO 2019\n"
            "True True True True\n");
}

}  // namespace
}  // namespace vok
