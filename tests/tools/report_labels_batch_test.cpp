// The labels of the counts that the template reports write: the reports run through the
// headless driver over a synthetic March, their workbooks read by an independent reader
// (Debian's python3-openpyxl). A count's row label is the first text to its left, its column
// caption the first text above it; no two counts of a sheet may share both, or a reader could
// not tell them apart, and nearly every count of a report has both.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

// The output of count_labels.py over `books`.
std::string count_labels(const std::vector<fs::path>& books) {
  std::vector<std::string> args = {"/usr/bin/python3", VOK_COUNT_LABELS_SCRIPT};
  for (const fs::path& book : books) args.push_back(book.string());
  const fixtures::ProcessResult listed = fixtures::run_program(args);
  EXPECT_EQ(listed.status, 0) << listed.err;
  return listed.out;
}

// The lines of `listed` that start with `kind` ("shared", "unlabelled").
std::string lines_of_kind(const std::string& listed, std::string_view kind) {
  std::istringstream lines(listed);
  std::string found;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(kind)) found += line + "\n";
  return found;
}

// The workbooks of `books` whose counts in `listed`, all sheets together, have both labels fewer
// than `percent` times in a hundred, or that have no count: one line each.
std::string books_labelled_below(const std::vector<fs::path>& books, const std::string& listed, int percent) {
  std::map<std::string, std::pair<long, long>> tallies;  // file: labelled, counted
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("counts | ")) continue;
    std::vector<std::string> fields;
    for (std::size_t start = 0, bar;; start = bar + 3) {
      bar = line.find(" | ", start);
      fields.push_back(line.substr(start, bar - start));
      if (bar == std::string::npos) break;
    }
    if (fields.size() != 5) continue;
    auto& [labelled, counted] = tallies[fields[1]];
    labelled += std::stol(fields[4]);
    counted += std::stol(fields[3]);
  }
  std::string below;
  for (const fs::path& book : books) {
    const auto [labelled, counted] = tallies[book.filename().string()];
    if (counted == 0 || labelled * 100 < counted * percent)
      below += fmt::format("{}: {} of {}\n", book.filename().string(), labelled, counted);
  }
  return below;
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

TEST_F(ReportLabels, NoTwoCountsOfASheetShareBothLabelsAndNearlyEveryCountHasBoth) {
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
  const std::string listed = count_labels(books);
  EXPECT_EQ(lines_of_kind(listed, "shared"), "");
  EXPECT_EQ(books_labelled_below(books, listed, 95), "");
}

// The forms that named their counts least now name every one: the child-health format in each of
// its three layouts, the maternal-perinatal sheet, leishmaniasis, malaria and the zoonoses.
TEST_F(ReportLabels, EveryCountOfTheFormsThatLackedLabelsIsLabelled) {
  const std::vector<fs::path> books = write_books({{2014, "r_ninno_fto"}, {2016, "r_ninno_fto"}, {2019, "r_ninno_fto"},
                                                   {2019, "r_matern_fto"}, {2019, "r_leishmaniasis_fto"},
                                                   {2015, "r_malaria_fto"}, {2019, "r_malaria_fto"},
                                                   {2016, "r_zoonosis_rabia"}, {2019, "r_zoonosis_rabia"}});
  ASSERT_EQ(books.size(), 9u);
  EXPECT_EQ(lines_of_kind(count_labels(books), "unlabelled"), "");
}

}  // namespace
}  // namespace vok
