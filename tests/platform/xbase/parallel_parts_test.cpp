#include "platform/xbase/parallel_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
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

// Shrinking parts cover the rows end to end, in order, each no larger than the one before,
// the last about a quarter of the first.
TEST(ShrinkingPartBegin, CoversTheRowsWithPartsThatShrink) {
  const struct {
    size_t rows, parts;
  } cases[] = {{1'000'000, 48}, {100, 7}, {3, 5}, {0, 2}, {10, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(shrinking_part_begin(0, c.parts, c.rows), 0u);
    EXPECT_EQ(shrinking_part_begin(c.parts, c.parts, c.rows), c.rows);
    for (size_t part = 1; part < c.parts; ++part) {
      const auto size = [&](size_t p) {
        return shrinking_part_begin(p + 1, c.parts, c.rows) - shrinking_part_begin(p, c.parts, c.rows);
      };
      EXPECT_LE(size(part), size(part - 1) + 1) << c.rows << " rows, part " << part;  // rounding may add one
    }
  }
  const auto size = [](size_t part) { return shrinking_part_begin(part + 1, 48, 1'000'000) - shrinking_part_begin(part, 48, 1'000'000); };
  EXPECT_LT(size(47) * 3, size(0));
  EXPECT_GT(size(47) * 5, size(0));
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

TEST(RunItemsInTurn, RunsEveryItemOnceOnTheThreadsGivenAndRethrowsTheLowestNumberedError) {
  const struct {
    std::vector<size_t> order;
    size_t threads;
    std::vector<size_t> failing;
    std::string error;  // empty: none
  } cases[] = {{{2, 0, 1}, 1, {}, ""}, {{4, 3, 2, 1, 0}, 2, {3, 1}, "item 1"}, {{0, 1}, 8, {0}, "item 0"},
               {{}, 3, {}, ""}};
  for (const auto& c : cases) {
    std::vector<PartState<int>> runs(c.order.size());
    std::atomic<size_t> at_once = 0, most_at_once = 0;
    std::string error;
    try {
      run_items_in_turn(c.order, c.threads, [&](size_t item) {
        const size_t now = ++at_once;
        for (size_t seen = most_at_once; now > seen && !most_at_once.compare_exchange_weak(seen, now);) {
        }
        ++runs[item].state;
        --at_once;
        if (std::find(c.failing.begin(), c.failing.end(), item) != c.failing.end())
          throw std::runtime_error("item " + std::to_string(item));
      });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.threads;
    for (const auto& run : runs) EXPECT_EQ(run.state, 1);
    EXPECT_LE(most_at_once, c.threads);
  }
}

// With one thread the items run in the order given.
TEST(RunItemsInTurn, OneThreadTakesTheItemsInTheirOrder) {
  std::vector<size_t> ran;
  run_items_in_turn({3, 1, 2, 0}, 1, [&](size_t item) { ran.push_back(item); });
  EXPECT_EQ(ran, (std::vector<size_t>{3, 1, 2, 0}));
}


// A thread that joins running work takes a share of it beside the work's own thread: every
// item is done once, both shares take items, and an error of the joined share is run()'s.
// A join while nothing runs returns at once. The own share waits for the joined one to
// start, so that both surely run.
TEST(JoinableWork, JoinedThreadsShareTheItemsAndTheirErrorIsRunsToThrow) {
  for (const bool joined_fails : {false, true}) {
    JoinableWork work;
    EXPECT_FALSE(work.join());
    constexpr int kItems = 1000;
    std::vector<PartState<int>> done(kItems);
    std::atomic<int> next = 0, arrived = 0;
    std::array<std::atomic<int>, 2> taken{};  // by the own share, by the joined one
    const std::thread::id own = std::this_thread::get_id();
    std::thread helper([&] {
      while (!work.join()) std::this_thread::yield();
    });
    std::string error;
    try {
      work.run(1, [&] {
        const size_t me = std::this_thread::get_id() == own ? 0 : 1;
        ++arrived;
        while (arrived < 2) std::this_thread::yield();
        if (me == 1 && joined_fails) throw std::runtime_error("joined share");
        for (int item = next++; item < kItems; item = next++) {
          ++done[static_cast<size_t>(item)].state;
          ++taken[me];
          // the own share leaves the items to the joined one until it has taken some
          while (me == 0 && !joined_fails && taken[1] == 0 && next < kItems) std::this_thread::yield();
        }
      });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    helper.join();
    EXPECT_EQ(error, joined_fails ? "joined share" : "");
    for (const auto& d : done) EXPECT_EQ(d.state, 1);
    EXPECT_TRUE(joined_fails || taken[1] > 0);
    EXPECT_FALSE(work.join());
  }
}

}  // namespace
}  // namespace vok::xbase
