// The eye-health report through the headless driver: a synthetic register month imported
// into a fresh program folder, the workbook made from the shipped template and read by an
// independent reader (Debian's python3-openpyxl).

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(EyeHealthBatch, FillsTheShippedTemplate) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 3000});
  const auto batch = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()});
    return fixtures::run_program(words, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  };
  ASSERT_EQ(batch({"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  const fs::path book = tmp / "ocular.xlsx";
  const fixtures::ProcessResult run =
      batch({"_vmfechaini=01-01-2019", "_vmfechafin=31-12-2019", "run", "r_ocular_fto", "--out", book.string()});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Procesando ..."), std::string::npos) << run.out;

  // The sheet, the header cells, a caption, and the sums of the screening rows and of all
  // 776 counters (the synthetic month keys eye care now and then).
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1])['Hoja1']\n"
      "print(ws['A1'].value, '|', ws['B4'].value, '|', ws['B5'].value, '|', ws['B11'].value)\n"
      "rows = [r for r in range(11, 134) if isinstance(ws.cell(r, 3).value, (int, float))]\n"
      "print(len(rows), sum(ws.cell(11, c).value for c in range(3, 11)) > 0,\n"
      "      all(isinstance(ws.cell(r, c).value, (int, float)) for r in rows for c in range(3, 11)))\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "SALUD OCULAR | 01-ENERO AL 31-DICIEMBRE 2019 | - - - | Tamizaje de agudeza visual (99173)\n"
            "97 True True\n");
}

}  // namespace
}  // namespace vok
