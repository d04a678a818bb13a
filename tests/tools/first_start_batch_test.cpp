// The first start as the README tells it, through the headless driver: a fresh program
// folder over the register a first start writes in the register's default folder, the
// catalogs rebuilt, the import dialog's month (the current one) imported, and a report run
// at the period a fresh installation shows.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(FirstStart, RebuildImportAndAReportAtTheFreshPeriodEndInAWorkbookWithCounts) {
  fixtures::TempFolder tmp;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900, month = local.tm_mon + 1;
  // "C:\VOK\VOKV4\VOKDAT\" with drive C at ~/vok/C, as the start script finds it.
  synth::write_first_start_register(tmp / "vok/C/VOK/VOKV4/VOKDAT", year, month, 1);

  const fixtures::ProcessResult rebuilt = fixtures::run_talvero_batch(tmp, {"rebuild"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.out;
  const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
  const fixtures::ProcessResult imported = fixtures::run_talvero_batch(tmp, {"import", std::to_string(year), mm});
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_NE(imported.out.find("El proceso ha concluido satisfactoriamente\n"), std::string::npos) << imported.out;

  const fs::path book = tmp / "atenciones.xlsx";
  const fixtures::ProcessResult run = fixtures::run_talvero_batch(tmp, {"run", "r_gene11", "A", "--out", book.string()});
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_TRUE(fs::exists(book)) << run.out;
  // The counts below the captions of every sheet, summed.
  const fixtures::ProcessResult counted = fixtures::read_with_openpyxl(
      "print(sum(c.value for ws in wb.worksheets for row in ws.iter_rows(min_row=9) for c in row\n"
      "          if isinstance(c.value, (int, float)) and not isinstance(c.value, bool)))\n",
      book);
  ASSERT_EQ(counted.status, 0) << counted.out;
  EXPECT_GT(std::stod(counted.out), 0.0) << counted.out;
}

}  // namespace
}  // namespace vok
