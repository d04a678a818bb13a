// The analytic immunization reports through the headless driver: a synthetic register month
// imported into a fresh program folder, year tables of two earlier eras beside it, and each
// report's workbook for a period of each era opened by an independent reader (Debian's
// python3-openpyxl): the sheet "Hoja1" of the shipped template with its captions, the header
// cells and the counts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

class AnalyticImmunizationBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    synth::write_register(register_folder(), {.year = 2019, .first_month = 3, .last_month = 3, .records = 200});
  }

  fs::path register_folder() const { return tmp / "VOKDAT"; }
  fs::path program() const { return tmp / "talvero"; }

  fixtures::ProcessResult batch(const std::vector<std::string>& words) {
    std::vector<std::string> args = {VOK_TALVERO_BATCH, "--folder", program().string()};
    args.insert(args.end(), words.begin(), words.end());
    return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  }

  // The sheet names; then G4, G5, I3, the title B1 and the cells asked for.
  std::string read(const fs::path& book, const std::vector<std::string>& cells) {
    std::string script =
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['Hoja1']\n"
        "print('|'.join(wb.sheetnames))\n"
        "for c in sys.argv[2:]: print(c, ws[c].value)\n";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script, book.string(), "B1", "G4", "G5", "I3"};
    args.insert(args.end(), cells.begin(), cells.end());
    const fixtures::ProcessResult read = fixtures::run_program(args, {});
    EXPECT_EQ(read.status, 0) << read.out;
    return read.out;
  }

  fixtures::TempFolder tmp;
};

TEST_F(AnalyticImmunizationBatch, WritesTheWorkbookOfEachEra) {
  ASSERT_EQ(batch({"_vmpathvokdat=" + register_folder().string() + "/", "import", "2019", "03"}).status, 0);
  // Year tables of 2015 and 2017 with the records of an establishment the catalogs hold.
  const dbf::Table imported = dbf::Table::open(program() / "2019" / "vok_2019.dbf", dbf::Access::ReadOnly);
  const std::string estab(imported.row(0).text(imported.field("cod_estab")));
  for (const int year : {2015, 2017}) {
    fs::create_directories(program() / std::to_string(year));
    fixtures::write_year_table(
        program() / std::to_string(year), "vok", year,
        {fixtures::rec(fmt::format("cod_estab={} fecha={}-03-10 edad=1", estab, year), {"D90585    ", "DZ232     "}),
         fixtures::rec(fmt::format("cod_estab={} fecha={}-03-11 edad=1", estab, year), {"D90744 DU "})});
  }
  const struct {
    int year;
    std::vector<std::string> cells;  // H10 (BCG at 1 day), H13 (hepatitis B at 1 day)
    const char* regular;
    const char* extramural;
  } eras[] = {
      {2015, {"H10", "H13"}, "H10 2\nH13 1\n", "H10 0\nH13 1\n"},
      {2017, {"H10", "H13"}, "H10 2\nH13 1\n", "H10 0\nH13 1\n"},
      {2019, {"M15"}, "M15 0\n", "M15 0\n"},
  };
  for (const auto& era : eras) {
    for (const char* module : {"r_inmun_fto", "r_inmun_ve_fto"}) {
      const fs::path book = tmp / fmt::format("{}_{}.xlsx", module, era.year);
      const fixtures::ProcessResult run = batch({fmt::format("_vmfechaini=01-03-{}", era.year),
                                                 fmt::format("_vmfechafin=31-03-{}", era.year), "run", module, "--out",
                                                 book.string()});
      ASSERT_EQ(run.status, 0) << run.out;
      const std::string listing = read(book, era.cells);
      const bool extramural = std::string_view(module) == "r_inmun_ve_fto";
      EXPECT_EQ(listing, fmt::format("Hoja1\nB1 REPORTE ANALÍTICO DE INMUNIZACIONES\nG4 01-31 MARZO {}\nG5 - - -\nI3 {}\n{}",
                                     era.year, extramural ? "VACUNACIÓN EXTRAMURAL" : "None",
                                     extramural ? era.extramural : era.regular))
          << module << " " << era.year;
    }
  }
}

}  // namespace
}  // namespace vok
