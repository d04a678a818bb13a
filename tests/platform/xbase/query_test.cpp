/*
 * Runs the distinct, group-and-count and ordering functions over one table of six rows and
 * compares the row numbers, counts and written tables with lists worked out by hand. Row numbers
 * count from 0 and include the deleted row, so the number 3 is skipped in the expected lists
 * rather than reused. The table is opened read-only and shared by the tests' calls; outputs go to
 * other files in the same folder.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/xbase/distinct.h"
#include "platform/xbase/group_count.h"
#include "platform/xbase/order_by.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::dump;
using testing::make_table;

// Row 2 repeats row 0; row 3 (deleted) repeats row 1.
class XbaseQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    make_table(dir_ / "t.dbf",
               {dbf::FieldDef::character("cod", 3), dbf::FieldDef::numeric("n", 3), dbf::FieldDef::date("fecha")},
               {{"B", "2", "20190102"},
                {"A", "10", "20190101"},
                {"B", "2", "20190102"},
                {"*", "A", "10", "20190101"},
                {"A", "-5", "20190103"},
                {"B", "1", "20190102"}});
    table_ = std::make_unique<dbf::Table>(dbf::Table::open(dir_ / "t.dbf", dbf::Access::ReadOnly));
  }
  // Declared before table_, so it is destroyed after it: the table is closed before its folder is
  // removed.
  TempDir dir_;
  std::unique_ptr<dbf::Table> table_;
};

TEST_F(XbaseQuery, DistinctRows) {
  // Each distinct row is known by its first occurrence: row 2 gives way to row 0, and the results
  // stay in file order.
  EXPECT_EQ(distinct_rows(*table_), (std::vector<uint32_t>{0, 1, 4, 5}));
  EXPECT_EQ(distinct_to(*table_, dir_ / "d.dbf"), 4u);
  EXPECT_EQ(dump(dir_ / "d.dbf"),
            (std::vector<std::string>{"B|2|20190102", "A|10|20190101", "A|-5|20190103", "B|1|20190102"}));
}

TEST_F(XbaseQuery, GroupAndCount) {
  struct Group {
    std::string key;
    uint32_t first_row;
    uint32_t count;
    bool operator==(const Group&) const = default;
  };
  auto groups = [&](const std::vector<std::string>& keys) {
    std::vector<Group> out;
    for (const GroupCount& g : group_count(*table_, keys)) out.push_back({g.key, g.first_row, g.count});
    return out;
  };
  // A key keeps the field's full width of 3, hence "A" with two blanks. Its count is 2, from rows
  // 1 and 4; the deleted row 3 would have made it 3. With two keys the padded texts are joined, so
  // "A  " and " -5" give "A   -5".
  EXPECT_EQ(groups({"cod"}), (std::vector<Group>{{"A  ", 1, 2}, {"B  ", 0, 3}}));
  // Numbers group in numeric order: -5 before 10.
  EXPECT_EQ(groups({"cod", "n"}),
            (std::vector<Group>{{"A   -5", 4, 1}, {"A   10", 1, 1}, {"B    1", 5, 1}, {"B    2", 0, 2}}));

  EXPECT_EQ(group_count_to(*table_, {"cod"}, "cuenta", dir_ / "g.dbf"), 2u);
  EXPECT_EQ(dump(dir_ / "g.dbf"), (std::vector<std::string>{"A|2", "B|3"}));
}

TEST_F(XbaseQuery, OrderBySeveralKeys) {
  struct Case {
    std::vector<SortKey> keys;
    std::vector<uint32_t> rows;
  };
  // A true after the name sorts that key downwards. In the first case the "A" rows go 10, -5 (rows
  // 1, 4), then the "B" rows 2, 2, 1 (rows 0, 2, 5), where the equal rows 0 and 2 keep their file
  // order.
  const Case cases[] = {
      {{{"cod"}, {"n", true}}, {1, 4, 0, 2, 5}},
      {{{"n"}}, {4, 5, 0, 2, 1}},
      {{{"fecha", true}}, {4, 0, 2, 5, 1}},  // equal dates keep file order
      {{{"cod", true}, {"fecha"}}, {0, 2, 5, 1, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(order_rows(*table_, c.keys), c.rows);
}

}  // namespace
}  // namespace vok::xbase
