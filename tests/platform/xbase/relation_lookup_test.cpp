/*
 * Checks RelationLookup against the relation it stands in for. For several key expressions the
 * parent's rows are walked with a real relation set, and the row the child lands on must be the
 * one that find() returns, with kNone for a child at EOF. The relation thus supplies the expected
 * values, and a few direct calls with fixed row numbers guard against both being wrong in the same
 * way. The last test covers constructions that must throw.
 */
#include "platform/xbase/relation_lookup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture.h"
#include "platform/xbase/work_areas.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::make_table;

// The lookup finds, for every parent row, the row that the relation puts the child on:
// the first row of the key that the child shows (deleted and filtered rows skipped),
// whatever the parent key's width against the child's key of 6.
TEST(RelationLookup, FindsWhatTheRelationFinds) {
  TempDir dir;
  // In file order "B2" comes first as a deleted row 1 and then as row 2, and "C3" first as a
  // flagged row 3 and then as row 4, so taking the first row of a key unchecked gives the wrong
  // one. "E5" has a flagged row only.
  make_table(dir / "cat.dbf", {dbf::FieldDef::character("code", 6), dbf::FieldDef::character("flag", 1)},
             {{"A1", ""},
              {"*", "B2", ""},
              {"B2", ""},
              {"C3", "X"},
              {"C3", ""},
              {"E5", "X"},
              {"D4", ""}});
  // "C3    Z" is longer than the child's key, and its first 6 characters are "C3" with blanks.
  // "d4" equals the code "D4" only through upper(k6). The last row has an unknown code in k6 but
  // "A1" in the other two fields, so the expressions disagree on it.
  make_table(dir / "rows.dbf",
             {dbf::FieldDef::character("k6", 6), dbf::FieldDef::character("k4", 4), dbf::FieldDef::character("k8", 8)},
             {{"A1", "A1", "A1"},
              {"B2", "B2", "B2"},
              {"C3", "C3", "C3    Z"},
              {"d4", "d4", "D4"},
              {"E5", "E5", "E5"},
              {"", "", ""},
              {"Z9", "A1  ", "A1    "}});
  WorkAreas areas;
  WorkArea& rows = areas.open(1, dir / "rows.dbf", "rows", dbf::Access::ReadOnly);
  WorkArea& cat = areas.open(2, dir / "cat.dbf", "cat", dbf::Access::ReadOnly, OrderSource::build("code"));
  const dbf::Field flag = cat.table().field("flag");
  // This hides the rows flagged "X" and is set before the lookups are built, so they have to take
  // the filter into account.
  cat.set_filter(Condition([flag](const dbf::Row& row) { return row.text(flag)[0] != 'X'; }));

  for (const char* expression : {"k6", "k4", "k8", "upper(k6)", "left(k8, 2)"}) {
    SCOPED_TRACE(expression);
    const RelationLookup lookup(rows.table(), expression, cat);
    rows.relate(cat, expression);
    rows.for_each([&](const dbf::Row& row) {
      // The walk has already moved cat through the relation when this runs, so its position is the
      // relation's answer for this row.
      const uint32_t expected = cat.eof() ? RelationLookup::kNone : cat.recno();
      EXPECT_EQ(lookup.find(row), expected) << "row " << row.recno();
    });
    // Without this the relation of one expression would still be set when the next one is tried.
    rows.clear_relations();
  }
  // Row 1 holds "B2" too but is deleted, hence 2. The next key has seven characters, one blank
  // more than the field holds, and still finds row 4. "E5" exists only in a filtered row, which
  // counts as not found.
  EXPECT_EQ(RelationLookup(rows.table(), "k6", cat).find_key("B2"), 2u);
  EXPECT_EQ(RelationLookup(rows.table(), "k6", cat).find_key("C3     "), 4u);
  EXPECT_EQ(RelationLookup(rows.table(), "k6", cat).find_key("E5"), RelationLookup::kNone);
}

// The same file is open in two areas, with and without an order, so that each construction below
// has just one thing wrong with it.
TEST(RelationLookup, FailsAsRelateFails) {
  TempDir dir;
  make_table(dir / "cat.dbf", {dbf::FieldDef::character("code", 6)}, {{"A1"}});
  WorkAreas areas;
  WorkArea& plain = areas.open(1, dir / "cat.dbf", "plain", dbf::Access::ReadOnly);
  WorkArea& ordered = areas.open(2, dir / "cat.dbf", "ordered", dbf::Access::ReadOnly, OrderSource::build("code"));
  EXPECT_THROW(RelationLookup(plain.table(), "code", plain), std::logic_error);              // no order
  EXPECT_THROW(RelationLookup(plain.table(), "code", areas.area(3)), std::logic_error);      // closed
  EXPECT_THROW(RelationLookup(plain.table(), "nofield", ordered), dbf::TableError);           // bad key
}

}  // namespace
}  // namespace vok::xbase
