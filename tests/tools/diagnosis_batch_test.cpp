// The reports over the diagnosis table through the headless driver: a synthetic register
// month imported into a fresh program folder, each report written and read back by an
// independent reader (Debian's python3-openpyxl).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tools/batch_run.h"

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

class DiagnosisBatch : public ::testing::Test {
 protected:
  fixtures::ProcessResult batch(const std::vector<std::string>& words) {
    std::vector<std::string> args = {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()};
    args.insert(args.end(), words.begin(), words.end());
    return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  }
  // The workbook's sheet names, then its rows 7 and 8 (columns A to F), joined by "|".

  fixtures::TempFolder tmp;
};

TEST_F(DiagnosisBatch, RunsTheMorbidityClassAndDiseaseReports) {
  const fs::path register_folder = tmp / "VOKDAT";
  synth::write_register(register_folder, {.year = 2019, .first_month = 3, .last_month = 3, .records = 400});
  ASSERT_EQ(batch({"_vmpathvokdat=" + register_folder.string() + "/", "import", "2019", "03"}).status, 0);
  const struct {
    const char* module;
    const char* argument;
    const char* row8;
  } cases[] = {
      {"r_morb", "10301", "Código|MORBILIDAD|Sexo|TOTAL|"}, {"r_morb", "10302", "Código|MORBILIDAD|Sexo|TOTAL|"},
      {"r_morb", "10303", "Código|MORBILIDAD|Sexo|TOTAL|"}, {"r_morb", "10304", "Código|MORBILIDAD|Sexo|TOTAL|"},
      {"r_clas", "2", "Código|DESCRIPCIÓN|TOTAL|"},         {"r_clas", "3", "Código|DESCRIPCIÓN|TOTAL|"},
      {"r_clas", "4", "Código|DESCRIPCIÓN|TOTAL|"},         {"r_clas", "5", "Código|DESCRIPCIÓN|TOTAL|"},
      {"r_clas", "6", "Código|DESCRIPCIÓN|TOTAL|"},         {"r_clas", "7", "Código|DESCRIPCIÓN|TOTAL|"},
      {"r_tran", "", "Código|MORBILIDAD|Sexo|TOTAL|"},
  };
  for (const auto& c : cases) {
    const fs::path book = tmp / fmt::format("{}{}.xlsx", c.module, c.argument);
    const fixtures::ProcessResult run = batch({"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", c.module,
                                               c.argument, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = fixtures::first_sheet_captions(book, 6);
    ASSERT_EQ(lines.size(), 3u) << c.module << " " << c.argument;
    EXPECT_TRUE(lines[0].starts_with("0 ")) << c.module << " " << c.argument << ": " << lines[0];
    EXPECT_EQ(lines[1], "|||||") << c.module << " " << c.argument;  // no group captions
    EXPECT_TRUE(lines[2].starts_with(c.row8)) << c.module << " " << c.argument << ": " << lines[2];
  }
}

}  // namespace
}  // namespace vok
