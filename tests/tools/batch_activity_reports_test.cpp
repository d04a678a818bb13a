// r_gene15 and r_app through the headless driver: a fresh program folder, the synthetic
// register's month imported, each report's workbook opened by an independent reader
// (Debian's python3-openpyxl) with its sheets and the captions of rows 7 and 8.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tools/batch_run.h"

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh fixture, and with it a program folder and register of its own, filled
// with March 2019 before the test body runs.
class ActivityReportsBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 400});
    // The setting comes before the command word, and the path gets a closing slash. ASSERT stops
    // here when the import fails, so the test body does not run on an empty year.
    ASSERT_EQ(batch({"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  }

  fixtures::ProcessResult batch(const std::vector<std::string>& words) {
    std::vector<std::string> args = {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()};
    args.insert(args.end(), words.begin(), words.end());
    // Both variables point into the temporary folder, which keeps one test's home and
    // configuration apart from another's.
    return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  }

  // The first sheet's name and its rows 7 and 8 up to column `columns`, "|"-joined.

  fixtures::TempFolder tmp;
};

TEST_F(ActivityReportsBatch, WritesEveryVariantWithItsCaptions) {
  // A row of n columns holds n - 1 bars, blank cells included. For variant A of r_app, five
  // columns give four bars, with the captions in B and D; for E the lone "|" means two blank
  // cells.
  const struct {
    const char* module;
    const char* variant;
    int columns;
    const char* row7;
    const char* row8;
  } cases[] = {
      {"r_gene15", "A", 11, "|||TOTAL||ACUDEN AL SERVICIO|||ACTIVIDADES||",
       "CATEGORIA|Codigo|ESTABLECIMIENTO|ATENDIDO|ATENCION|NUEVO|CONTINUADOR|REINGRESO|VISIT.DOM|APP|ANIMALES"},
      {"r_app", "A", 5, "|SESION EDUCATIVA||SESION DEMOSTRATIVA|",
       "LUGARES DONDE SE REALIZAN LA ACTIVIDADES|Nro|PARTICIPANTES|Nro|PARTICIPANTES"},
      {"r_app", "B", 5, "|SESION EDUCATIVA||SESION DEMOSTRATIVA|",
       "QUIENES REALIZAN LAS ACTIVIDADES|Nro|PARTICIPANTES|Nro|PARTICIPANTES"},
      {"r_app", "C", 5, "|SENSIBILIZACION||ABOGACIA|",
       "LUGARES DONDE SE REALIZAN LA ACTIVIDADES|Nro|PARTICIPANTES|Nro|PARTICIPANTES"},
      {"r_app", "D", 3, "|CAMPAÑAS|", "QUIENES REALIZAN LAS ACTIVIDADES|Nro|PARTICIPANTES"},
      {"r_app", "E", 2, "|", "ACTIVIDADES|Nro"},
  };
  for (const auto& c : cases) {
    const fs::path book = tmp / fmt::format("{}{}.xlsx", c.module, c.variant);
    const fixtures::ProcessResult run = batch({"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", c.module,
                                               c.variant, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = fixtures::first_sheet_captions(book, c.columns);
    // The reader gives the sheet names, row 7 and row 8, or no lines at all when it can't open the
    // workbook, so this must stop the test before the lines are indexed.
    ASSERT_EQ(lines.size(), 3u) << c.module << " " << c.variant;
    // The names are joined in sheet order, so this prefix tests the first sheet only.
    EXPECT_TRUE(lines[0].starts_with("0 ")) << c.module << " " << c.variant << ": " << lines[0];
    EXPECT_EQ(lines[1], c.row7) << c.module << " " << c.variant;
    EXPECT_EQ(lines[2], c.row8) << c.module << " " << c.variant;
  }
  const fs::path unknown = tmp / "appF.xlsx";
  // A refused variant must end with its own status, 2, and leave no workbook behind.
  EXPECT_EQ(batch({"run", "r_app", "F", "--out", unknown.string()}).status, 2);  // no such variant
  EXPECT_FALSE(fs::exists(unknown));
}

}  // namespace
}  // namespace vok
