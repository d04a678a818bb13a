// The labels of the counts that the template reports write: the reports run through the
// headless driver over a synthetic March, their workbooks read by an independent reader
// (Debian's python3-openpyxl). A count's row label is the first text to its left, its column
// caption the first text above it; no two counts of a sheet may share both, or a reader could
// not tell them apart.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

struct ReportRun {
  int year;
  const char* module;
};

// The lines of count_labels.py over `books` that start with `kind` ("shared", "unlabelled").
std::string labels_of_kind(const std::vector<fs::path>& books, std::string_view kind) {
  std::vector<std::string> args = {"/usr/bin/python3", VOK_COUNT_LABELS_SCRIPT};
  for (const fs::path& book : books) args.push_back(book.string());
  const fixtures::ProcessResult listed = fixtures::run_program(args);
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string found;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(kind)) found += line + "\n";
  return found;
}

class ReportLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    if (fixtures::run_program({"/usr/bin/python3", "-c", "import openpyxl"}).status != 0)
      GTEST_SKIP() << "python3-openpyxl is not installed";
  }

  // Imports March of each year of `runs` once, then writes each report's workbook for that month.
  std::vector<fs::path> write_books(const std::vector<ReportRun>& runs) {
    const fs::path vokdat = tmp_ / "VOKDAT";
    std::vector<int> imported;
    std::vector<fs::path> books;
    for (const ReportRun& run : runs) {
      if (std::find(imported.begin(), imported.end(), run.year) == imported.end()) {
        synth::write_register(vokdat, {.year = run.year, .first_month = 3, .last_month = 3, .records = 200});
        const fixtures::ProcessResult import = fixtures::run_talvero_batch(
            tmp_, {"_vmpathvokdat=" + vokdat.string() + "/", "import", std::to_string(run.year), "03"});
        EXPECT_EQ(import.status, 0) << import.out;
        imported.push_back(run.year);
      }
      const fs::path book = tmp_ / fmt::format("{}_{}.xlsx", run.module, run.year);
      const fixtures::ProcessResult written = fixtures::run_talvero_batch(
          tmp_, {fmt::format("_vmfechaini=01-03-{}", run.year), fmt::format("_vmfechafin=31-03-{}", run.year), "run",
                 run.module, "--out", book.string()});
      EXPECT_EQ(written.status, 0) << run.module << " " << run.year << ":\n" << written.out;
      if (fs::exists(book)) books.push_back(book);
    }
    return books;
  }

  fixtures::TempFolder tmp_;
};

TEST_F(ReportLabels, NoTwoCountsOfASheetShareBothLabels) {
  const std::vector<fs::path> books = write_books({
      {2016, "r_inmun_fto"},  {2019, "r_inmun_fto"},   {2019, "r_inmun_ve_fto"}, {2019, "r_no_trans"},
      {2016, "r_bralto_fto"}, {2019, "r_bralto_fto"},  {2019, "r_joven_fto"},    {2019, "r_tbc_fto"},
      {2019, "r_escolar_fto"}, {2019, "r_planif_fto"}, {2016, "r_ninno_fto"},    {2019, "r_ninno_fto"},
      {2019, "r_matern_fto"},  {2019, "r_leishmaniasis_fto"}, {2019, "r_malaria_fto"}, {2019, "r_peste"},
      {2019, "r_dengue_fto"},  {2019, "r_bartonelosis_fto"}, {2019, "r_chagas_fto"}, {2019, "r_chikungunya_fto"},
      {2019, "r_fiebre_amarilla_fto"}, {2019, "r_mental_fto"}, {2019, "r_discapacidad"}, {2019, "r_nutricion_fto"},
      {2019, "r_adolescente"}, {2019, "r_adulto_mayor_fto"}, {2019, "r_ocular_fto"}, {2019, "r_familiar_fto"},
      {2016, "r_bucal_ppr"},   {2019, "r_bucal_ppr"},   {2019, "r_medicina_alternativa"}, {2016, "r_vih_fto"},
      {2019, "r_vih_fto"},     {2019, "r_parto_fto"},   {2016, "r_malaria_fto"},  {2016, "r_no_trans"},
      {2016, "r_zoonosis_rabia"}, {2019, "r_zoonosis_rabia"}, {2014, "r_ninno_fto"},
  });
  ASSERT_EQ(books.size(), 39u);
  EXPECT_EQ(labels_of_kind(books, "shared"), "");
}

// The forms that named their counts least now name every one: the child-health format in each of
// its three layouts, the maternal-perinatal sheet, leishmaniasis, malaria and the zoonoses.
TEST_F(ReportLabels, EveryCountOfTheFormsThatLackedLabelsIsLabelled) {
  const std::vector<fs::path> books = write_books({{2014, "r_ninno_fto"}, {2016, "r_ninno_fto"}, {2019, "r_ninno_fto"},
                                                   {2019, "r_matern_fto"}, {2019, "r_leishmaniasis_fto"},
                                                   {2015, "r_malaria_fto"}, {2019, "r_malaria_fto"},
                                                   {2016, "r_zoonosis_rabia"}, {2019, "r_zoonosis_rabia"}});
  ASSERT_EQ(books.size(), 9u);
  EXPECT_EQ(labels_of_kind(books, "unlabelled"), "");
}

}  // namespace
}  // namespace vok
