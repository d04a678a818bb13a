// r_gene16 through the headless driver: each variant's workbook opens in an independent
// reader (Debian's python3-openpyxl), its sheets named by their number and unit, with the
// captions of rows 7 and 8; an unknown variant writes no workbook.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

class TalveroBatchGene16 : public ::testing::Test {
 protected:
  void SetUp() override {
    synth::write_register(register_folder(), {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
    ASSERT_EQ(batch({"_vmpathvokdat=" + register_folder().string() + "/", "import", "2019", "03"}).status, 0);
  }

  fs::path register_folder() const { return tmp / "VOKDAT"; }

  fixtures::ProcessResult batch(const std::vector<std::string>& words) { return fixtures::run_talvero_batch(tmp, words); }

  fixtures::TempFolder tmp;
};

TEST_F(TalveroBatchGene16, RunsEveryVariantOfTheServiceAttendanceReport) {
  const struct {
    const char* variant;
    const char* row8;
  } cases[] = {
      {"A", "Codigo|FINANCIADORES|ATENDIDO|ATENCION|NUEVO|CONTINUADO|REINGRESO"},
      {"B", "Codigo|GRUPO ETNICO|ATENDIDO|ATENCION|NUEVO|CONTINUADOR|REINGRESO"},
      {"C", "Codigo|GRUPO PROFESIONAL|ATENDIDO|ATENCION|NUEVO|CONTINUADOR|REINGRESO"},
  };
  for (const auto& c : cases) {
    const fs::path book = tmp / fmt::format("gene16{}.xlsx", c.variant);
    const fixtures::ProcessResult run = batch({"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_gene16",
                                               c.variant, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = fixtures::first_sheet_captions(book, 7);
    ASSERT_EQ(lines.size(), 3u) << c.variant;
    EXPECT_TRUE(lines[0].starts_with("0 ")) << c.variant << ": " << lines[0];
    EXPECT_EQ(lines[1], "||TOTAL||ACUDEN AL SERVICIO||") << c.variant;
    EXPECT_EQ(lines[2], c.row8) << c.variant;
  }
  const fs::path unknown = tmp / "gene16D.xlsx";
  EXPECT_EQ(batch({"run", "r_gene16", "D", "--out", unknown.string()}).status, 2);  // no such variant
  EXPECT_FALSE(fs::exists(unknown));
}

}  // namespace
}  // namespace vok
