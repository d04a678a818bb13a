// r_prof through the headless driver: a synthetic register month imported into a fresh
// program folder, the report written to a workbook that an independent reader (Debian's
// python3-openpyxl) opens, its sheets named by their number and unit, with the captions
// of rows 7 and 8. Its argument selects nothing.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

class StaffProductivityBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    synth::write_register(register_folder(), {.year = 2019, .first_month = 3, .last_month = 3, .records = 200});
  }

  fs::path register_folder() const { return tmp / "VOKDAT"; }

  fixtures::ProcessResult batch(const std::vector<std::string>& words) {
    std::vector<std::string> args = {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()};
    args.insert(args.end(), words.begin(), words.end());
    // Drive C is the temporary folder's: nothing of the machine's own is read.
    return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  }

  // The sheet names, then rows 7 and 8 of the first sheet (columns A to M), and the first
  // data row's text.
  std::string read(const fs::path& book) {
    const std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.worksheets[0]\n"
        "print('|'.join(wb.sheetnames))\n"
        "for r in (7, 8): print('|'.join('' if c.value is None else str(c.value) for c in ws[r][:13]))\n"
        "print(ws['A10'].value)\n";
    const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
    EXPECT_EQ(read.status, 0) << read.out;
    return read.out;
  }

  fixtures::TempFolder tmp;
};

TEST_F(StaffProductivityBatch, WritesTheStaffSheetsWhateverItsArgument) {
  ASSERT_EQ(batch({"_vmpathvokdat=" + register_folder().string() + "/", "import", "2019", "03"}).status, 0);
  std::vector<std::string> listings;
  for (const char* argument : {"10901", "X"}) {
    const fs::path book = tmp / fmt::format("prof{}.xlsx", argument);
    const fixtures::ProcessResult run = batch(
        {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_prof", argument, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    listings.push_back(read(book));
  }
  const std::string& listing = listings[0];
  EXPECT_TRUE(listing.starts_with("0 ")) << listing;
  EXPECT_NE(listing.find("\n|||TOTAL||ACUDEN AL SERVICIO|||ACTIVIDADES||||\n"
                         "PROFESIÓN|Cod.P.Salud|NOMBRE|ATEND|ATENC|NUEVO|CONTI|REING|REL.ATEN|VISITA-D|APP|OTROS|"
                         "ANIMALES\nTOTAL GENERAL ...\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listings[1], listing);
}

}  // namespace
}  // namespace vok
