#pragma once
// Read-back tests of the workbook writers: a fresh folder, and an independent Python reader
// (one of Debian's python3 modules) that lists what a written workbook holds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files/process.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PythonReadBack : public ::testing::Test {
 protected:
  static constexpr const char* kPython = "/usr/bin/python3";

  // `script` is run as "script BOOK OUT.txt" and needs `module`.
  PythonReadBack(std::string module, std::string script) : module_(std::move(module)), script_(std::move(script)) {}

  // Skips the test when python3 or the module is missing.
  void SetUp() override {
    using namespace std::chrono_literals;
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
    if (files::run_and_wait({kPython, "-c", "import " + module_}, dir_.path(), 120s) != 0)
      GTEST_SKIP() << "python3-" << module_ << " is not installed";
  }

  // The workbook as the script lists it.
  std::string read_back(const std::filesystem::path& book) {
    using namespace std::chrono_literals;
    const std::filesystem::path listing = dir_ / "listing.txt";
    std::filesystem::remove(listing);
    EXPECT_EQ(files::run_and_wait({kPython, script_, book.string(), listing.string()}, dir_.path(), 300s), 0)
        << script_ << " failed on " << book;
    return read_file(listing);
  }

  fixtures::TempFolder dir_;

 private:
  std::string module_;
  std::string script_;
};

}  // namespace vok::workbook
