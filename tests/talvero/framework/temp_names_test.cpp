/*
 * Checks that two successive calls of NomArchTmp give different names in the TEMP folder under
 * _pathraiz, each a tilde, seven digits or capitals and .tmp.
 */
#include "talvero/framework/temp_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

TEST(NomArchTmp, NamesAFreshFileInTempAndCreatesNothing) {
  fixtures::TempFolder dir;
  fs::create_directories(dir / "TEMP");
  State state;
  state._pathraiz = dir.path();

  const fs::path first = NomArchTmp(state);
  const fs::path second = NomArchTmp(state);
  EXPECT_NE(first, second);
  const std::regex pattern("~[0-9A-Z]{7}\\.tmp");
  for (const fs::path& name : {first, second}) {
    EXPECT_TRUE(std::regex_match(name.filename().string(), pattern)) << name;
    EXPECT_EQ(name.parent_path(), dir / "TEMP");
  }
  // Neither file exists even now, so the second name did not differ because the first was found on
  // disk.
  EXPECT_TRUE(fs::is_empty(dir / "TEMP"));
}

}  // namespace
}  // namespace vok::talvero
