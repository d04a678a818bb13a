// The scope cases: 10 of level 1, 11 of level 99, and no case for every other combination.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "quilmaro/results/scope_cases.h"

namespace vok::quilmaro {
namespace {

// Pins down the table of scope cases and the lookup over it. One test fixes the case numbers,
// their order and the list columns belonging to each level; the other checks find_scope_case on
// chosen combinations, then walks through every option combination of both levels, matching the
// cases' option masks directly. A new or widened case changes the number list or the counts of
// unmatched combinations.
TEST(ScopeCases, TheTableHoldsTenLevelOneAndElevenLevel99Cases) {
  std::vector<int> numbers;
  for (const ScopeCase& c : scope_cases()) numbers.push_back(c.number);
  // A number is the level followed by its option digits: 1210 is level 1, Red 2, microred 1,
  // establishment 0. Level 99 adds the DISA option first, as in 992210.
  EXPECT_EQ(numbers, (std::vector<int>{1000, 1100, 1110, 1111, 1200, 1210, 1211, 1220, 1221, 1222, 991000, 991100,
                                       991110, 991111, 992000, 992100, 992200, 992210, 992220, 992221, 992222}));
  for (const ScopeCase& c : scope_cases()) {
    EXPECT_EQ(c.level, c.number >= 990000 ? 99 : 1) << c.number;
    EXPECT_TRUE(c.status.ends_with(" ")) << c.number;
    // Level 99 writes count lists and unit lists; level 1 neither.
    EXPECT_EQ(c.count_columns.empty(), c.level == 1) << c.number;
    if (c.level == 99) {
      EXPECT_EQ(c.count_columns.size(), c.unit_columns.size() + 2) << c.number;  // ano, mes
    }
  }
}

TEST(ScopeCases, EachCombinationIsAtMostOneCaseAndTheRestNoCase) {
  struct Expected {
    int level, inddisa, indred, indmicrored, indestab, number;  // 0: no case
  };
  // An option below one that already settles the case is ignored: level 1 with Red option 0 is
  // 1000 even with microred and establishment at 2.
  const Expected expected[] = {
      {1, 0, 0, 2, 2, 1000},     {1, 2, 0, 0, 0, 1000},  {1, 0, 1, 0, 2, 1100},    {1, 0, 1, 1, 0, 1110},
      {1, 0, 1, 1, 1, 1111},     {1, 0, 2, 0, 1, 1200},  {1, 0, 2, 1, 0, 1210},    {1, 0, 2, 1, 2, 1210},
      {1, 0, 2, 1, 1, 1211},     {1, 0, 2, 2, 0, 1220},  {1, 0, 2, 2, 1, 1221},    {1, 0, 2, 2, 2, 1222},
      {1, 0, 1, 2, 0, 0},        {1, 0, 1, 1, 2, 0},     {99, 1, 0, 2, 2, 991000}, {99, 1, 1, 0, 2, 991100},
      {99, 1, 1, 1, 0, 991110},  {99, 1, 1, 1, 1, 991111}, {99, 2, 0, 1, 1, 992000}, {99, 2, 1, 2, 2, 992100},
      {99, 2, 2, 0, 2, 992200},  {99, 2, 2, 1, 2, 992210}, {99, 2, 2, 2, 0, 992220}, {99, 2, 2, 2, 1, 992221},
      {99, 2, 2, 2, 2, 992222},  {99, 0, 0, 0, 0, 0},    {99, 0, 2, 2, 2, 0},      {99, 1, 2, 0, 0, 0},
      {99, 1, 1, 2, 0, 0},       {99, 1, 1, 1, 2, 0},    {0, 1, 0, 0, 0, 0},       {2, 2, 2, 2, 2, 0},
      {98, 1, 0, 0, 0, 0},
  };
  for (const Expected& e : expected) {
    const auto found = find_scope_case(e.level, e.inddisa, e.indred, e.indmicrored, e.indestab);
    EXPECT_EQ(found ? found->number : 0, e.number)
        << e.level << ": " << e.inddisa << e.indred << e.indmicrored << e.indestab;
  }
  // Over every option, level 1 leaves 4 of its 27 combinations (per DISA option) without a
  // case, level 99 all 27 with DISA option 0 and 13 with option 1, and no case overlaps another.
  std::map<int, int> none;
  for (const int level : {1, 99})
    for (int d = 0; d <= 2; ++d)
      for (int r = 0; r <= 2; ++r)
        for (int m = 0; m <= 2; ++m)
          for (int e = 0; e <= 2; ++e) {
            int matches = 0;
            for (const ScopeCase& c : scope_cases())
              if (c.level == level && (c.options[0] >> d & 1) && (c.options[1] >> r & 1) && (c.options[2] >> m & 1) &&
                  (c.options[3] >> e & 1))
                ++matches;
            EXPECT_LE(matches, 1);
            // The key joins level and DISA option: 99 and 1 give 991. A key exists only once
            // something went unmatched, so 992, which has no gaps, is missing from the expected
            // map.
            if (matches == 0) ++none[level * 10 + d];
          }
  // The 4 are Red 1 with microred 2 (three establishment options) and Red 1, microred 1 with
  // establishment 2. Level 99 with DISA option 1 has the same 4 plus all 9 combinations under Red
  // 2, hence 13.
  EXPECT_EQ(none, (std::map<int, int>{{10, 4}, {11, 4}, {12, 4}, {990, 27}, {991, 13}}));
}

}  // namespace
}  // namespace vok::quilmaro
