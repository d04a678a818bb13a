#include "platform/xbase/parallel_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace vok::xbase {
namespace {

TEST(PartBegin, SplitsRowsIntoConsecutiveNearlyEqualParts) {
  const struct {
    size_t rows, parts;
    std::vector<size_t> begins;  // parts + 1 of them
  } cases[] = {{10, 1, {0, 10}}, {10, 3, {0, 3, 6, 10}}, {2, 4, {0, 0, 1, 1, 2}}, {0, 3, {0, 0, 0, 0}},
               {size_t{1} << 40, 2, {0, size_t{1} << 39, size_t{1} << 40}}};
  for (const auto& c : cases) {
    std::vector<size_t> begins;
    for (size_t part = 0; part <= c.parts; ++part) begins.push_back(part_begin(part, c.parts, c.rows));
    EXPECT_EQ(begins, c.begins) << c.rows << " rows in " << c.parts;
  }
}

TEST(RunParts, RunsEveryPartOnceAndWaitsForAll) {
  std::vector<PartState<int>> runs(5);
  run_parts(runs.size(), [&](size_t part) { runs[part].state += static_cast<int>(part) + 1; });
  for (size_t part = 0; part < runs.size(); ++part) EXPECT_EQ(runs[part].state, static_cast<int>(part) + 1);
  EXPECT_GE(worker_count(), 1u);
  EXPECT_LE(worker_count(), 12u);
}

TEST(RunParts, RethrowsTheFirstPartsErrorOnceAllHaveEnded) {
  std::atomic<int> ended = 0;
  try {
    run_parts(4, [&](size_t part) {
      ++ended;
      if (part == 1 || part == 3) throw std::runtime_error("part " + std::to_string(part));
    });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 1");
  }
  EXPECT_EQ(ended, 4);
}

}  // namespace
}  // namespace vok::xbase
