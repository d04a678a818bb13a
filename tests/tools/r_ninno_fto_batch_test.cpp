// r_ninno_fto through the headless driver, one period of each era: a synthetic register
// month imported into a fresh program folder with a few child records of its own, the
// workbook read back by an independent reader (Debian's python3-openpyxl): its sheet
// "Reporte1", the template's caption, the period cell and one count.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// The sheet names, then A1, A2, the given header cell and the count cell of the first sheet.
std::string read(const fs::path& book, const std::string& header, const std::string& count) {
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.worksheets[0]\n"
      "print('|'.join(wb.sheetnames))\n"
      "for cell in sys.argv[2:]: print(ws[cell].value)\n";
  const fixtures::ProcessResult r =
      fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), "A1", "A2", header, count});
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

TEST(ChildHealthBatch, EachEraWritesItsTemplatesCells) {
  const struct {
    int year;
    std::vector<std::string> slots;
    const char* age;  // edad and tip_edad of the month record
    const char* header;
    const char* count;
    const char* caption;
  } eras[] = {
      {2014, {"DZ001  1  "}, "edad=10 tip_edad=D", "D5", "D145", "(hasta 2014)"},
      {2016, {"DZ001  2  "}, "edad=10 tip_edad=D", "M4", "E45", "(2015 - 2017)"},
      {2019, {"DZ298  4  "}, "edad=4 tip_edad=M", "M4", "H93", "(desde 2018)"},
  };
  for (const auto& era : eras) {
    fixtures::TempFolder tmp;
    const fs::path vokdat = tmp / "VOKDAT";
    synth::write_register(vokdat, {.year = era.year, .first_month = 3, .last_month = 3, .records = 20});
    fixtures::write_month(vokdat, era.year, 3,
                          {fixtures::rec(fmt::format("cod_2000=000005000 dia=15 {} establec=N", era.age), era.slots),
                           fixtures::rec(fmt::format("cod_2000=000005000 dia=16 {} establec=N", era.age), era.slots)},
                          {fixtures::page("cod_2000=000005000 num_pag=1 plaza=12345678901 cod_servsa=301101")});
    const fixtures::ProcessResult import = fixtures::run_talvero_batch(
        tmp, {"_vmpathvokdat=" + vokdat.string() + "/", "import", std::to_string(era.year), "03"});
    ASSERT_EQ(import.status, 0) << import.out;
    const fs::path book = tmp / "ninno.xlsx";
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {fmt::format("_vmfechaini=01-03-{}", era.year), fmt::format("_vmfechafin=31-03-{}", era.year), "run",
              "r_ninno_fto", "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Listo...."), std::string::npos) << run.out;
    const std::string listing = read(book, era.header, era.count);
    EXPECT_TRUE(listing.starts_with("Reporte1\nMINISTERIO DE SALUD")) << listing;
    EXPECT_NE(listing.find(era.caption), std::string::npos) << listing;
    EXPECT_NE(listing.find(fmt::format("{}\n2\n", era.year)), std::string::npos) << era.year << ":\n" << listing;
  }
}

}  // namespace
}  // namespace vok
