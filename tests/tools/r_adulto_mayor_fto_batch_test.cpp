// The older-adult report through the headless driver: a synthetic register month imported
// into a fresh program folder, the workbook made from the shipped template and read by an
// independent reader (Debian's python3-openpyxl).

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

TEST(OlderAdultBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 3000});
  const auto batch = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()});
    return fixtures::run_program(words, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  };
  ASSERT_EQ(batch({"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  const std::filesystem::path book = tmp / "adulto_mayor.xlsx";
  const fixtures::ProcessResult run =
      batch({"_vmfechaini=01-01-2019", "_vmfechafin=31-12-2019", "run", "r_adulto_mayor_fto", "--out", book.string()});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Procesando ..."), std::string::npos) << run.out;

  // The sheet, the header cells, the column and row captions, and every one of the 384
  // counter cells a number.
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1])['Reporte']\n"
      "print(ws['A1'].value, '|', ws['D5'].value, '|', ws['D6'].value, '|', ws['F9'].value,\n"
      "      '|', ws['C20'].value)\n"
      "rows = [r for r in range(12, 98) if isinstance(ws.cell(r, 6).value, (int, float))]\n"
      "print(len(rows), all(isinstance(ws.cell(r, c).value, (int, float)) for r in rows for c in range(6, 12)))\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "ETAPA DE VIDA ADULTO MAYOR | 01-ENERO AL 31-DICIEMBRE 2019 | - - - | 60 a 69 años Hombres | "
            "Tamizaje de violencia familiar (U140, lab VIF)\n"
            "64 True\n");
}

}  // namespace
}  // namespace vok
