/*
 * Exercises scan_blocks(), which cuts a table into runs of consecutive rows, has worker threads
 * fill one result for each run, and hands the results to a second callback in row order. The tests
 * fill a small numbered table, so that row numbers and sums reveal a lost, repeated or misplaced
 * block. They also cover an empty table and errors thrown from either callback.
 */
#include "platform/xbase/block_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <string>

#include "fixture.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::make_table;

// A table of `rows` rows whose field n holds the row number; every tenth row deleted.
dbf::Table numbered_table(const TempDir& dir, int rows) {
  testing::Rows values;
  for (int i = 0; i < rows; ++i) {
    if (i % 10 == 9)
      values.push_back({"*", std::to_string(i)});
    else
      values.push_back({std::to_string(i)});
  }
  make_table(dir / "numbers.dbf", {dbf::FieldDef::numeric("n", 6)}, values);
  return dbf::Table::open(dir / "numbers.dbf", dbf::Access::ReadOnly);
}

struct BlockSum {
  uint32_t first = 0;
  uint32_t count = 0;
  int64_t sum = 0;  // of n over the block's rows, deleted ones included
};

TEST(BlockScan, DeliversEveryBlockOnceInRowOrder) {
  TempDir dir;
  const dbf::Table table = numbered_table(dir, 1000);
  const dbf::Field n = table.field("n");
  for (const size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::vector<BlockSum> delivered;
    // Atomic because several workers may set it at once. The delivered vector has no lock, as it
    // relies on deliver calls not overlapping.
    std::atomic<bool> bad_worker = false;
    scan_blocks<BlockSum>(
        table, {.threads = threads, .block_rows = 7},
        [&](size_t worker, const RowBlock& block, BlockSum& result) {
          if (worker >= threads) bad_worker = true;
          result = {block.first(), block.count(), 0};
          for (uint32_t i = 0; i < block.count(); ++i) {
            EXPECT_EQ(block.row(i).recno(), block.first() + i);
            result.sum += block.row(i).integer(n);
          }
        },
        [&](const BlockSum& result) { delivered.push_back(result); });
    EXPECT_FALSE(bad_worker);
    ASSERT_EQ(delivered.size(), 143u);  // 142 blocks of 7, then 6 rows
    int64_t next = 0, sum = 0;
    for (const BlockSum& b : delivered) {
      // Each block must start where the one before ended, which rules out gaps, repeats and
      // disorder together.
      EXPECT_EQ(b.first, next);
      next += b.count;
      sum += b.sum;
    }
    EXPECT_EQ(delivered.back().count, 6u);
    EXPECT_EQ(next, 1000);
    // Rows hold 0 to 999, so the sum is 499500 only if the deleted rows are scanned too.
    EXPECT_EQ(sum, 999 * 1000 / 2);
  }
}

TEST(BlockScan, AnEmptyTableCallsNothing) {
  TempDir dir;
  const dbf::Table table = numbered_table(dir, 0);
  int calls = 0;
  scan_blocks<int>(table, {.threads = 3}, [&](size_t, const RowBlock&, int&) { ++calls; }, [&](int&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(BlockScan, TheLowestFailingBlockIsRethrownAndNoBlockDeliveredAfterIt) {
  TempDir dir;
  const dbf::Table table = numbered_table(dir, 200);
  struct Case {
    const char* name;
    bool scan_fails;  // else deliver fails
  };
  for (const Case c : {Case{"scan", true}, Case{"deliver", false}}) {
    SCOPED_TRACE(c.name);
    uint32_t last_delivered = 0;
    try {
      scan_blocks<uint32_t>(
          table, {.threads = 4, .block_rows = 10},
          [&](size_t, const RowBlock& block, uint32_t& first) {
            first = block.first();
            // With four workers, block 120 may fail before block 50 does; the error for 50 must
            // still win.
            if (c.scan_fails && (first == 50 || first == 120)) throw std::runtime_error(std::to_string(first));
          },
          [&](uint32_t first) {
            if (!c.scan_fails && first == 50) throw std::runtime_error("50");
            last_delivered = first;
          });
      FAIL() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "50");
    }
    // Blocks start at multiples of 10, so 40 is the last that may be delivered. The initial 0 also
    // passes, if none was.
    EXPECT_LT(last_delivered, 50u);
  }
}

}  // namespace
}  // namespace vok::xbase
