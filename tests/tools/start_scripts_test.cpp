// The start scripts build what their program needs and no test: the targets their build
// lines name exist, and no command that builds them compiles or links against GoogleTest.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace vok {
namespace {

// The words after `marker` on the script's line that starts with `start`, "$@" left out.
std::vector<std::string> words_after(const std::string& script, const std::string& start, const std::string& marker) {
  std::ifstream in(std::string(VOK_SOURCE_DIR) + "/scripts/" + script);
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(marker);
    if (!line.starts_with(start) || at == std::string::npos) continue;
    std::istringstream rest(line.substr(at + marker.size()));
    for (std::string w; rest >> w;)
      if (w != "\"$@\"") words.push_back(w);
  }
  return words;
}

// What the build tool would run to build `targets`.
fixtures::ProcessResult build_commands(const std::vector<std::string>& targets) {
  std::vector<std::string> args = {VOK_MAKE_PROGRAM, "-C", VOK_BINARY_DIR, "-t", "commands"};
  args.insert(args.end(), targets.begin(), targets.end());
  return fixtures::run_program(args);
}

TEST(StartScripts, BuildTheirProgramAndNoTest) {
  if (std::string(VOK_GENERATOR) != "Ninja") GTEST_SKIP() << "the build folder is not Ninja's";
  const std::vector<std::string> tools =
      words_after("prepare-register.sh", "bash scripts/build.sh", "scripts/build.sh");
  ASSERT_EQ(tools, (std::vector<std::string>{"vok-path", "vok-synth"}));
  for (const auto& [script, program] : {std::pair{"start.sh", "talvero"}, std::pair{"start-quilmaro.sh", "quilmaro"}}) {
    std::vector<std::string> targets = words_after(script, "source", "prepare-register.sh\"");
    ASSERT_FALSE(targets.empty()) << script;
    EXPECT_EQ(targets.front(), program) << script;
    targets.insert(targets.end(), tools.begin(), tools.end());
    const fixtures::ProcessResult commands = build_commands(targets);
    ASSERT_EQ(commands.status, 0) << script << ": " << commands.err;
    EXPECT_NE(commands.out.find("/" + std::string(program) + " "), std::string::npos) << script;
    EXPECT_EQ(commands.out.find("gtest"), std::string::npos) << script;
  }
  // The test binaries themselves do link against it.
  EXPECT_NE(build_commands({"batch_test"}).out.find("gtest"), std::string::npos);
}

}  // namespace
}  // namespace vok
