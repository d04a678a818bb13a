#pragma once
// The morbidity reports' refusal when diag_clase.dbf is gone: the run fails naming the file
// and writes no workbook.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace vok::talvero::testing {

inline void expect_fails_naming_classification(const std::function<void()>& run, const std::filesystem::path& out) {
  try {
    run();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("diag_clase.dbf"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace vok::talvero::testing
