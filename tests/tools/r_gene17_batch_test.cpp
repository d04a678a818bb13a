// r_gene17 through the headless driver: a fresh program folder, the synthetic register's
// month imported, each variant's workbook opened by an independent reader (Debian's
// python3-openpyxl) with its sheets and the captions of rows 7 and 8; an unknown letter
// writes no workbook.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

class HomeVisitsBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 200});
    ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019",
                                                "03"})
                  .status,
              0);
  }

  fixtures::TempFolder tmp;
};

TEST_F(HomeVisitsBatch, WritesBothVariantsWithTheirCaptions) {
  for (const char* variant : {"A", "B"}) {
    const fs::path book = tmp / fmt::format("gene17{}.xlsx", variant);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_gene17", variant, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> lines = fixtures::first_sheet_captions(book, 3);
    ASSERT_EQ(lines.size(), 3u) << variant;
    EXPECT_TRUE(lines[0].starts_with("0 ")) << variant << ": " << lines[0];
    EXPECT_EQ(lines[1], "||") << variant;  // no group captions in row 7
    EXPECT_TRUE(lines[2].starts_with("DESCRIPCIÓN|TOTAL|")) << variant << ": " << lines[2];
  }
  const fs::path unknown = tmp / "gene17C.xlsx";
  EXPECT_EQ(fixtures::run_talvero_batch(tmp, {"run", "r_gene17", "C", "--out", unknown.string()}).status, 2);  // no such variant
  EXPECT_FALSE(fs::exists(unknown));
}

}  // namespace
}  // namespace vok
