// The tally of the keys counted once: whatever the shards, a key counts at its first sight
// in record order, once, for the target of that sight; keys differ by kind, activity,
// index and text, trailing blanks left out.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "talvero/reports/programmes/health_promotion/counting_once.h"

namespace vok::talvero::health_promotion {
namespace {

struct Sight {
  size_t block;
  char kind;
  std::string key;
  int64_t activity, index;
  uint32_t target;
};

// The sights laid into their blocks, repeats within a block dropped, and tallied.
OnceCounts tallied(const std::vector<Sight>& sights, size_t blocks, size_t shards) {
  std::vector<OnceBlock> laid(blocks);
  for (OnceBlock& b : laid) b.reset(shards);
  for (const Sight& s : sights) laid[s.block].add(s.kind, s.key, s.activity, s.index, s.target);
  OnceKeySet scratch;
  for (OnceBlock& b : laid) b = b.first_sights(scratch);
  return tally(laid, shards, 4);
}

TEST(CountingOnceTest, AKeyCountsAtItsFirstSightWhateverTheShards) {
  const std::vector<Sight> sights = {
      {0, 'D', "k1", 1, 0, 1},    {0, 'D', "k1  ", 1, 0, 2},  // trailing blanks: the same key, later
      {1, 'D', "k1", 1, 0, 3},                                  // a later block: counted before
      {1, 'D', " k1", 1, 0, 3},                                 // a leading blank: another key
      {2, 'D', "k1", 2, 0, 2},    {2, 'U', "k1", 1, 0, 2},      // another activity, another kind
      {2, 'E', "k1", 1, 1, 0},    {3, 'E', "k1", 1, 2, 0},      // establishments by index
      {3, 'E', "k1", 1, 1, 3},    {3, 'D', "", 1, 0, 0},        // an empty key is one too
      {0, 'S', "s", 7, 0, 1},     {1, 'S', "s  ", 7, 0, 2},     // sessions by activity
      {1, 'S', "s", 8, 0, 2},     {3, 'S', "t", 8, 0, 2},
  };
  for (const size_t shards : {1, 3, 7}) {
    const OnceCounts counts = tallied(sights, 4, shards);
    EXPECT_EQ(counts.targets, (std::vector<double>{3, 1, 2, 1})) << shards << " shards";
    EXPECT_EQ(counts.sessions[7], 1u) << shards << " shards";
    EXPECT_EQ(counts.sessions[8], 2u) << shards << " shards";
  }
}

TEST(CountingOnceTest, ManyKeysAcrossBlocksEachCountOnce) {
  std::vector<Sight> sights;
  for (int i = 0; i < 20000; ++i)
    sights.push_back({static_cast<size_t>(i % 5), 'D', std::to_string(i % 7000), 1, 0, 1});
  for (const size_t shards : {1, 12}) EXPECT_EQ(tallied(sights, 5, shards).targets[1], 7000) << shards << " shards";
}

TEST(CountingOnceTest, ASessionOutsideTheActivitiesIsRefused) {
  OnceBlock block;
  block.reset(1);
  EXPECT_THROW(block.add('S', "s", kActivities, 0, 0), std::logic_error);
  EXPECT_THROW(block.add('S', "s", -1, 0, 0), std::logic_error);
}

}  // namespace
}  // namespace vok::talvero::health_promotion
