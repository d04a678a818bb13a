// Report workbooks as they print: written by the headless driver over a synthetic register,
// their page setup read back by an independent reader (Debian's python3-openpyxl) and, where
// LibreOffice is installed, printed by it to PDF.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/process.h"
#include "platform/workbook/template_reader.h"
#include "tests/platform/workbook/python_read_back.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSoffice = "/usr/bin/soffice";

// Imports a synthetic March 2019 of three DISAs into a fresh program folder under `tmp` and
// writes the workbook of `report` (its module and argument) for that month to `book`.
void write_report_workbook(const fs::path& tmp, const std::vector<std::string>& report, const fs::path& book) {
  const fs::path vokdat = tmp / "VOKDAT";
  synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 300});
  const auto batch = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()});
    return fixtures::run_program(words, {"HOME=" + tmp.string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
  };
  const fixtures::ProcessResult import = batch({"_vmpathvokdat=" + vokdat.string() + "/", "import", "2019", "03"});
  ASSERT_EQ(import.status, 0) << import.out;
  std::vector<std::string> run = {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "--out", book.string(), "run"};
  run.insert(run.end(), report.begin(), report.end());
  const fixtures::ProcessResult written = batch(run);
  ASSERT_EQ(written.status, 0) << written.out;
}

class PrintedReport : public workbook::PythonReadBack {
 protected:
  PrintedReport() : PythonReadBack("openpyxl", VOK_READ_XLSX_SCRIPT) {}
};

// Every list sheet of a general report: the whole scope's and one per DISA.
TEST_F(PrintedReport, R_gene11SheetsPrintLandscapeOnePageWideWithTheirCaptionsOnEveryPage) {
  const fs::path book = dir_ / "r_gene11.xlsx";
  ASSERT_NO_FATAL_FAILURE(write_report_workbook(dir_.path(), {"r_gene11", "A"}, book));
  std::vector<std::pair<std::string, std::string>> sheets;  // name, page setup as listed
  std::istringstream listing(read_back(book));
  for (std::string line; std::getline(listing, line);) {
    if (line.starts_with("sheet ")) sheets.push_back({line.substr(6), ""});
    if (line.starts_with("page ") && !sheets.empty()) sheets.back().second = line.substr(5);
  }
  ASSERT_EQ(sheets.size(), 4u);
  for (const auto& [name, page] : sheets)
    EXPECT_EQ(page,
              "paper=9 orientation=landscape fitToPage fitToWidth=1 fitToHeight=0 titles=$7:$8 margins=0.7,0.7,0.75,0.75")
        << name;
}

// The pages of a PDF file, each as its media box's width and height in points.
std::vector<std::pair<double, double>> pdf_pages(std::string_view pdf) {
  std::vector<std::pair<double, double>> pages;
  for (size_t at = pdf.find("/Type"); at != std::string_view::npos; at = pdf.find("/Type", at + 5)) {
    size_t name = pdf.find_first_not_of(" \r\n", at + 5);
    if (pdf.substr(name, 5) != "/Page" || std::isalpha(static_cast<unsigned char>(pdf[name + 5]))) continue;
    const size_t end = pdf.find("endobj", name);
    const size_t box = pdf.find("/MediaBox", name);
    if (box == std::string_view::npos || box > end) continue;
    std::istringstream numbers(std::string(pdf.substr(pdf.find('[', box) + 1, 80)));
    double left = 0, bottom = 0, right = 0, top = 0;
    numbers >> left >> bottom >> right >> top;
    pages.emplace_back(right - left, top - bottom);
  }
  return pages;
}

// LibreOffice's PDF of `book`, written into `folder`.
fs::path to_pdf(const fs::path& book, const fs::path& folder) {
  using namespace std::chrono_literals;
  const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
  EXPECT_EQ(files::run_and_wait({kSoffice, profile, "--headless", "--convert-to", "pdf", "--outdir", folder.string(),
                                 book.string()},
                                folder, 300s),
            0);
  return folder / (book.stem().string() + ".pdf");
}

// Unfitted, the first sheet of r_gene11 splits across two pages through its ATENDIDOS
// block. Fitted, every sheet of it is one landscape page: one page wide, and short enough
// for one page down.
TEST(PrintedReportPdf, EachSheetOfR_gene11IsOneLandscapePage) {
  if (!fs::exists(kSoffice)) GTEST_SKIP() << "LibreOffice is not installed (" << kSoffice << ")";
  fixtures::TempFolder tmp;
  const fs::path book = tmp / "r_gene11.xlsx";
  ASSERT_NO_FATAL_FAILURE(write_report_workbook(tmp.path(), {"r_gene11", "A"}, book));
  const fs::path pdf = to_pdf(book, tmp.path());
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<std::pair<double, double>> pages = pdf_pages(workbook::read_file(pdf));
  EXPECT_EQ(pages.size(), workbook::read_workbook(book).sheet_count());
  for (const auto& [width, height] : pages) EXPECT_GT(width, height);
}

}  // namespace
}  // namespace vok
