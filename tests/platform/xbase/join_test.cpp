/*
 * Joins small tables with join_to and checks the rows written, their order, the nullable flags of
 * the output fields and what a failed join leaves in the folder. The fixture writes two tables
 * whose rows cover repeated, unmatched and deleted keys, and options() gives one column list for
 * all join kinds, so that the cases differ in the kind alone. A separate test joins text keys of
 * different widths. Results are read back from the output file with dump, so they show what was
 * really stored.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "platform/xbase/join.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::dump;
using testing::make_table;

// Pages: key "A",1 twice (rows 0, 1), "B",1 without records, "C",1 deleted.
// Records: two on page "A",1; one whose only page is deleted; one on a page that does not exist.
class XbaseJoin : public ::testing::Test {
 protected:
  // The key field pag has width 3 without decimals in one table and width 5 with one decimal in
  // the other, so 1 is stored as "1" and as "1.0". The pages match only if the key is compared as
  // a number.
  void SetUp() override {
    make_table(dir_ / "pages.dbf",
               {dbf::FieldDef::character("cod", 6), dbf::FieldDef::numeric("pag", 3), dbf::FieldDef::character("mt", 1)},
               {{"A", "1", "M"}, {"A", "1", "T"}, {"B", "1", "M"}, {"*", "C", "1", "M"}});
    make_table(dir_ / "records.dbf",
               {dbf::FieldDef::character("cod", 8), dbf::FieldDef::numeric("pag", 5, 1), dbf::FieldDef::numeric("reg", 2)},
               {{"A", "1", "1"}, {"A", "1", "2"}, {"C", "1", "1"}, {"A", "2", "1"}});
  }

  // The third member of a column is its name in the output. The right-hand cod needs one because
  // the left-hand cod is already in the list; reg goes without.
  JoinOptions options(JoinKind kind) const {
    return {.kind = kind,
            .keys = {{"cod", "cod"}, {"pag", "pag"}},
            .columns = {{JoinSide::Left, "cod"},
                        {JoinSide::Left, "mt"},
                        {JoinSide::Right, "cod", "rcod"},
                        {JoinSide::Right, "pag", "rpag"},
                        {JoinSide::Right, "reg"}}};
  }

  TempDir dir_;
};

TEST_F(XbaseJoin, InnerLeftAndRight) {
  struct Case {
    JoinKind kind;
    std::vector<std::string> rows;
    std::vector<bool> nullable;
  };
  // Inner and Left follow the order of the pages, each with its records in file order; Right
  // follows the records, each with its pages, so record 1 comes with "M" and "T" before record 2.
  // The columns of the side that may lack a match are the nullable ones. The deleted page "C"
  // matches nothing: Left drops it, and Right gives its record with NULL on the left.
  const Case cases[] = {
      {JoinKind::Inner,
       {"A|M|A|1.0|1", "A|M|A|1.0|2", "A|T|A|1.0|1", "A|T|A|1.0|2"},
       {false, false, false, false, false}},
      {JoinKind::Left,
       {"A|M|A|1.0|1", "A|M|A|1.0|2", "A|T|A|1.0|1", "A|T|A|1.0|2", "B|M|NULL|NULL|NULL"},
       {false, false, true, true, true}},
      {JoinKind::Right,
       {"A|M|A|1.0|1", "A|T|A|1.0|1", "A|M|A|1.0|2", "A|T|A|1.0|2", "NULL|NULL|C|1.0|1", "NULL|NULL|A|2.0|1"},
       {true, true, false, false, false}},
  };
  const dbf::Table pages = dbf::Table::open(dir_ / "pages.dbf", dbf::Access::ReadOnly);
  const dbf::Table records = dbf::Table::open(dir_ / "records.dbf", dbf::Access::ReadOnly);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const auto out = dir_ / "out.dbf";
    // Each case writes to the same path, so from the second case on the join also replaces an
    // earlier result. The table opened below is closed at the end of the pass, before the next
    // join writes there.
    EXPECT_EQ(join_to(pages, records, options(c.kind), out), c.rows.size());
    EXPECT_EQ(dump(out), c.rows);
    const dbf::Table t = dbf::Table::open(out, dbf::Access::ReadOnly);
    EXPECT_EQ(t.format(), dbf::Format::FoxPro);
    std::vector<bool> nullable;
    for (const auto& f : t.fields()) nullable.push_back(f.nullable);
    EXPECT_EQ(nullable, c.nullable);
    EXPECT_EQ(t.fields()[2].name, "RCOD");
  }
}

TEST_F(XbaseJoin, FailureLeavesTheOldResult) {
  const dbf::Table pages = dbf::Table::open(dir_ / "pages.dbf", dbf::Access::ReadOnly);
  const dbf::Table records = dbf::Table::open(dir_ / "records.dbf", dbf::Access::ReadOnly);
  const auto out = dir_ / "out.dbf";
  // A good result has to be in place first, or there would be nothing for the failing joins to
  // damage.
  join_to(pages, records, options(JoinKind::Inner), out);
  const auto before = dump(out);

  JoinOptions bad_column = options(JoinKind::Left);
  bad_column.columns.push_back({JoinSide::Right, "nofield"});
  EXPECT_THROW(join_to(pages, records, bad_column, out), dbf::TableError);
  JoinOptions bad_key = options(JoinKind::Left);
  bad_key.keys = {{"cod", "reg"}};  // text against number
  EXPECT_THROW(join_to(pages, records, bad_key, out), dbf::TableError);

  EXPECT_EQ(dump(out), before);
  // A partly written output left under another extension would show up here.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().extension(), ".dbf") << entry.path();
}

// The left field has 4 characters and the right one 6. Under Shorter, "ABCDEF" counts as "ABCD"
// and "AB  ZZ" as "AB" with two blanks, so both find a partner. "XYZ" still differs from "XY",
// because its third character lies within the four compared. Under Exact only "AB" is equal on
// both sides.
TEST(XbaseJoinKeys, ShorterTextKeys) {
  TempDir dir;
  make_table(dir / "l.dbf", {dbf::FieldDef::character("code", 4)}, {{"AB"}, {"ABCD"}, {"XY"}});
  make_table(dir / "r.dbf", {dbf::FieldDef::character("code", 6)},
             {{"AB"}, {"ABCDEF"}, {"ABCDXY"}, {"AB  ZZ"}, {"XYZ"}});
  const dbf::Table l = dbf::Table::open(dir / "l.dbf", dbf::Access::ReadOnly);
  const dbf::Table r = dbf::Table::open(dir / "r.dbf", dbf::Access::ReadOnly);
  struct Case {
    TextMatch match;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {TextMatch::Exact, {"AB|AB"}},
      // As far as the four characters of the narrower field reach.
      {TextMatch::Shorter, {"AB|AB", "AB|AB  ZZ", "ABCD|ABCDEF", "ABCD|ABCDXY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.match));
    const JoinOptions o{.kind = JoinKind::Inner,
                        .keys = {{"code", "code"}},
                        .columns = {{JoinSide::Left, "code"}, {JoinSide::Right, "code", "rcode"}},
                        .match = c.match};
    join_to(l, r, o, dir / "out.dbf");
    EXPECT_EQ(dump(dir / "out.dbf"), c.rows);
  }
}

}  // namespace
}  // namespace vok::xbase
