// The life-stage reports through the headless driver: one synthetic register month imported
// into a fresh program folder, each report's workbook made from its shipped template and read
// by an independent reader (Debian's python3-openpyxl).

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

// One import feeds four report runs. Each table entry pairs a report with a Python snippet and the
// exact text it must print, so a new report needs only a new entry.
TEST(LifeStageBatch, EachReportFillsItsShippedTemplate) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 3000});
  // The words are taken by value, so the driver and its folder can be put in front without
  // touching the caller's list. HOME and XDG_CONFIG_HOME point into the temporary folder, which
  // keeps the user's own settings out of the run.
  const auto batch = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()});
    return fixtures::run_program(words, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  };
  // The import has to succeed before the loop, since the reports count what it put in the program
  // folder.
  ASSERT_EQ(batch({"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);

  // Each report's sheet, header cells and captions, and how many sheet rows of one counter
  // column hold numbers.
  const struct {
    // Both the word given to "run" and the stem of the workbook's file name.
    const char* module;
    // Runs after a preamble that has already opened the workbook as "book", so it must start at
    // the left margin.
    const char* script;
    // The whole output, line breaks included. The closing numbers are exact: for
    // r_adulto_mayor_fto, 64 of the sheet rows 12 to 97 hold a number in column 6, and in those
    // rows columns 6 to 11 are numeric too.
    const char* expected;
  } reports[] = {
      {"r_adulto_mayor_fto",
       "ws = book['Reporte']\n"
       "print(ws['A1'].value, '|', ws['D5'].value, '|', ws['D6'].value, '|', ws['F9'].value, '|', ws['C20'].value)\n"
       "rows = [r for r in range(12, 98) if isinstance(ws.cell(r, 6).value, (int, float))]\n"
       "print(len(rows), all(isinstance(ws.cell(r, c).value, (int, float)) for r in rows for c in range(6, 12)))\n",
       "ETAPA DE VIDA ADULTO MAYOR | 01-ENERO AL 31-DICIEMBRE 2019 | - - - | 60 a 69 años Hombres | "
       "Tamizaje de violencia familiar (U140, lab VIF)\n"
       "64 True\n"},
      {"r_adolescente",
       "ws = book['Hoja1']\n"
       "print(ws['A1'].value, '|', ws['D5'].value, '|', ws['H5'].value, '|', ws['I9'].value, ws['K9'].value,\n"
       "      '|', ws['A49'].value, '|', ws['A38'].value)\n"
       "rows = [r for r in range(10, 150) if isinstance(ws.cell(r, 11).value, (int, float))]\n"
       "print(len(rows), isinstance(ws['K173'].value, str))\n",
       "ETAPA DE VIDA ADOLESCENTE | - - - | 01-ENERO AL 31-DICIEMBRE 2019 | 10 a 14 años 12 a 17 años | "
       "Tamizaje de violencia familiar (U140 VIF) | Evaluación nutricional (IMC): obesidad (E669)\n"
       "115 True\n"},
      {"r_joven_fto",
       "ws = book['Hoja1']\n"
       "print(ws['A1'].value, '|', ws['C5'].value, '|', ws['C6'].value, '|', ws['E9'].value, '|', ws['B67'].value)\n"
       "rows = [r for r in range(11, 135) if isinstance(ws.cell(r, 5).value, (int, float))]\n"
       "print(len(rows), sum(isinstance(ws.cell(r, 6).value, (int, float)) for r in rows), isinstance(ws['N137'].value, str))\n",
       "ETAPA DE VIDA JOVEN | - - - | 01-ENERO AL 31-DICIEMBRE 2019 | 18 a 29 años | "
       "Planificación familiar: DIU (58300, Z305) usuarias\n"
       "104 20 True\n"},
      {"r_nutricion_fto",
       "print(book.sheetnames)\n"
       "for name, last, column in (('Reporte1', 216, 5), ('Reporte2', 41, 3)):\n"
       "    ws = book[name]\n"
       "    rows = [r for r in range(10, last + 1) if isinstance(ws.cell(r, column).value, (int, float))]\n"
       "    print(name, ws['D5'].value, '|', ws['D6'].value, '|', ws['B12'].value, '|', len(rows))\n",
       "['Reporte1', 'Reporte2']\n"
       "Reporte1 - - - | 01-ENERO AL 31-DICIEMBRE 2019 | Valoración clínica integral (99209) 1 | 132\n"
       "Reporte2 - - - | 01-ENERO AL 31-DICIEMBRE 2019 | None | 20\n"},
  };
  for (const auto& r : reports) {
    const std::filesystem::path book = tmp / (std::string(r.module) + ".xlsx");
    // The period is the full year although only March was imported, so the header must read
    // 01-ENERO AL 31-DICIEMBRE: it follows the period asked for, not the months that have data.
    const fixtures::ProcessResult run =
        batch({"_vmfechaini=01-01-2019", "_vmfechafin=31-12-2019", "run", r.module, "--out", book.string()});
    // A failed run ends the test here, and the reports after it are not tried.
    ASSERT_EQ(run.status, 0) << r.module << run.out;
    EXPECT_NE(run.out.find("Procesando ..."), std::string::npos) << run.out;
    // The line break that ends the preamble matters: without it the snippet's first statement
    // would join the load_workbook line and Python would reject the script.
    const std::string script = std::string("import sys, openpyxl\nbook = openpyxl.load_workbook(sys.argv[1])\n") + r.script;
    // With -c, Python puts the first word after the script in sys.argv[1], which is where the
    // preamble looks for the workbook.
    const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
    ASSERT_EQ(read.status, 0) << read.out;
    // A mismatch is recorded without stopping, so the remaining reports are still compared.
    EXPECT_EQ(read.out, r.expected) << r.module;
  }
}

}  // namespace
}  // namespace vok
