// The life-stage reports through the headless driver: synthetic register months imported
// into a fresh program folder, each workbook made from its shipped template and read by an
// independent reader (Debian's python3-openpyxl). The non-communicable diseases report runs
// in both its layouts, on a month of 2016 and one of 2019.

#include <gtest/gtest.h>

#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(NoTransBatch, FillsEachLayoutsShippedTemplate) {
  fixtures::TempFolder tmp;
  const struct {
    int year;
    const char* period_cell;  // on "Valoración"
    const char* caption;      // a caption of "HTA"
    const char* counters;     // the first and last counter cells of "DM"
  } cases[] = {{2016, "K5", "B17", "D14 I60"}, {2019, "E5", "B36", "E8 J63"}};
  for (const auto& c : cases) {
    const fs::path vokdat = tmp / ("VOKDAT" + std::to_string(c.year));
    synth::write_register(vokdat, {.year = c.year, .first_month = 3, .last_month = 3, .records = 2000});
    const std::string year = std::to_string(c.year);
    ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + vokdat.string() + "/", "import", year, "03"}).status,
              0);
    const fs::path book = tmp / ("no_trans_" + year + ".xlsx");
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"_vmfechaini=01-01-" + year, "_vmfechafin=31-12-" + year, "run", "r_no_trans", "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("NO esta disponible"), std::string::npos) << run.out;

    const std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "first, last = sys.argv[4].split()\n"
        "print('|'.join(wb.sheetnames), '|', wb['Valoración'][sys.argv[2]].value, '|', wb['HTA'][sys.argv[3]].value)\n"
        "print(type(wb['DM'][first].value).__name__, type(wb['DM'][last].value).__name__)\n";
    const fixtures::ProcessResult read =
        fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), c.period_cell, c.caption, c.counters});
    ASSERT_EQ(read.status, 0) << read.out;
    const std::string period = "01-ENERO AL 31-DICIEMBRE " + year;
    const std::string caption = c.year == 2016 ? "Hipertensión esencial (I10)" : "Cardiología (302701)";
    EXPECT_EQ(read.out, "Valoración|HTA|DM | " + period + " | " + caption + "\nint int\n") << c.year;
  }
}

// The named sheets, the header cells, a caption of each sheet and the first and last cells of
// a block, for a report over a month of 2019.
std::string read_back(const fs::path& book, const std::string& sheets_and_cells) {
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "out = ['|'.join(wb.sheetnames)]\n"
      "for ref in sys.argv[2].split():\n"
      "    sheet, cell = ref.split('!')\n"
      "    out.append(str(wb[sheet][cell].value))\n"
      "print(' | '.join(out))\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), sheets_and_cells});
  return read.status == 0 ? read.out : "unreadable: " + read.out;
}

TEST(LifeStageBatch, MentalHealthAndDisabilityFillTheirShippedTemplates) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 2000});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  const auto run = [&](const std::string& module) {
    const fs::path book = tmp / (module + ".xlsx");
    const fixtures::ProcessResult ran = fixtures::run_talvero_batch(
        tmp, {"_vmfechaini=01-01-2019", "_vmfechafin=31-12-2019", "run", module, "--out", book.string()});
    EXPECT_EQ(ran.status, 0) << ran.out;
    return book;
  };
  EXPECT_EQ(read_back(run("r_mental_fto"), "Hoja1!C3 Hoja1!C4 Hoja1!B31 Hoja2!B14 Hoja1!Z40"),
            "Hoja1|Hoja2 | 01-ENERO AL 31-DICIEMBRE 2019 | - - - | Depresión (F32-F33) | "
            "Sesiones con instituciones educativas (U0066 IA) | 0\n");
  const std::string book = read_back(run("r_discapacidad"), "Discapacidad!K6 Discapacidad!B26 Preventivo!B41 Preventivo!P72");
  EXPECT_EQ(book, "Discapacidad|Preventivo | 01-ENERO AL 31-DICIEMBRE 2019 | Enfermedad cerebrovascular | "
                  "Talleres (APP96, C7001) | 0\n");
}

}  // namespace
}  // namespace vok
