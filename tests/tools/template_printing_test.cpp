// How the shipped templates print: each sheet's used area, measured by an independent reader
// (Debian's python3-openpyxl) from its column widths, paper, margins and fitting or scale,
// prints at 60% of its size or more, so that what the user prints can be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"

namespace vok::templates {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kReadablePercent = 60;

TEST(TemplatePrinting, EverySheetOfAShippedTemplatePrintsAtAReadableScale) {
  if (!fs::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
  if (fixtures::run_program({kPython, "-c", "import openpyxl"}).status != 0) GTEST_SKIP() << "python3-openpyxl is not installed";
  const fs::path program = VOK_READY_PROGRAM_FOLDER;
  const fixtures::ProcessResult listed =
      fixtures::run_program({kPython, VOK_PRINTED_SCALE_SCRIPT, (program / "Plantillas").string(),
                             (program / "Datos" / "QOTA_JUX" / "excelplantilla").string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  size_t sheets = 0;
  for (std::string line; std::getline(lines, line); ++sheets) {
    const std::string percent = line.substr(line.rfind("| ") + 2);
    EXPECT_GE(std::stoi(percent), kReadablePercent) << line;
  }
  EXPECT_GT(sheets, 100u);
}

}  // namespace
}  // namespace vok::templates
