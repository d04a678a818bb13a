/*
 * Checks numbered work areas, where a table is open under an alias with an optional row order and
 * a cursor. The tests write a five-row establishment table into a temporary folder, open it
 * through WorkAreas and drive the WorkArea it hands back. They cover opening, selecting and
 * closing by number or alias, cursor moves over deleted rows, seeks on a two-field key and an
 * order read from an index file. Record numbers count from 0, and end of file is one past the last
 * row, 5 here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "fixture.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/work_areas.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::make_table;

const std::vector<dbf::FieldDef> kEstablecFields = {dbf::FieldDef::character("cod_estab", 6),
                                                    dbf::FieldDef::character("cod_disa", 2),
                                                    dbf::FieldDef::character("cod_red", 2),
                                                    dbf::FieldDef::numeric("ambito", 1)};

// Key order of "cod_disa+cod_red": row 0 "0101", rows 1 and 4 "0102", row 2 "0201"; row 3 deleted.
void make_establec(const std::filesystem::path& path) {
  make_table(path, kEstablecFields,
             {{"000001", "01", "01", "1"},
              {"000002", "01", "02", "2"},
              {"000003", "02", "01", "1"},
              {"*", "000004", "01", "02", "3"},
              {"000005", "01", "02", "9"}});
}

TEST(XbaseWorkAreas, OpenSelectAndCloseByAliasAndArea) {
  TempDir dir;
  make_establec(dir / "establec.dbf");
  make_establec(dir / "red.dbf");
  WorkAreas s;
  EXPECT_EQ(s.current_number(), 1);

  WorkArea& e = s.open(6, dir / "establec.dbf", "establec");
  EXPECT_EQ(s.current_number(), 6);
  EXPECT_EQ(e.recno(), 0u);
  s.open(4, dir / "red.dbf", "");  // alias from the file name
  EXPECT_EQ(s.area_of("RED"), 4);
  EXPECT_EQ(s.select("Establec").number(), 6);
  EXPECT_EQ(s.current_number(), 6);
  EXPECT_EQ(&s.select(4), &s.area("red"));
  // Area 6 already holds this alias and the two differ in case alone, so an alias has to be unique
  // whatever its case.
  EXPECT_THROW(s.open(5, dir / "red.dbf", "ESTABLEC"), std::invalid_argument);

  s.close("red");
  EXPECT_FALSE(s.area_of("red"));
  EXPECT_FALSE(s.area(4).is_open());
  // Closing an area does not move the selection: area 4 was selected above and stays current
  // though empty. A second close by alias throws because the alias went with the table, while a
  // close by number accepts an empty area.
  EXPECT_EQ(s.current_number(), 4);
  EXPECT_THROW(s.close("red"), std::out_of_range);
  EXPECT_NO_THROW(s.close(4));
  EXPECT_THROW(s.select(0), std::out_of_range);
  EXPECT_THROW(s.select(256), std::out_of_range);
  EXPECT_THROW(s.select("nadie"), std::out_of_range);

  // Opening into an area closes what it held, so its own table reopens exclusively.
  s.open(6, dir / "red.dbf", "red");
  EXPECT_FALSE(s.area_of("establec"));
  EXPECT_EQ(s.area(6).alias(), "red");
  s.open(6, dir / "red.dbf", "red", dbf::Access::Exclusive);
  EXPECT_EQ(s.area(6).table().access(), dbf::Access::Exclusive);
  s.open(5, dir / "establec.dbf", "establec");
  // The old table is closed before the new one is opened, so a failed open leaves area 6 empty
  // instead of still holding red.
  EXPECT_THROW(s.open(6, dir / "missing.dbf", "otra"), dbf::TableError);
  EXPECT_FALSE(s.area_of("red"));
  EXPECT_FALSE(s.area(6).is_open());

  s.close_all();
  EXPECT_FALSE(s.area_of("establec"));
}

TEST(XbaseWorkAreas, CursorMovesInOrderAndSkipsDeletedRows) {
  TempDir dir;
  make_establec(dir / "establec.dbf");
  WorkAreas s;
  WorkArea& a = s.open(6, dir / "establec.dbf", "establec", dbf::Access::Shared, OrderSource::build("cod_disa+cod_red"));
  a.table().set_deleted(4, true);  // deleted after the order was built
  const dbf::Field disa = a.table().field("cod_disa");
  const dbf::Field ambito = a.table().field("ambito");

  a.go_top();
  EXPECT_EQ(a.recno(), 0u);
  a.skip();
  EXPECT_EQ(a.recno(), 1u);
  // The order was built as 0, 1, 4, 2, so this skip has to pass over the deleted row 4 to reach
  // row 2.
  a.skip();
  EXPECT_EQ(a.recno(), 2u);
  a.skip();
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 5u);
  // At end of file the row reads as blank: text trims to nothing and a number is 0, not what the
  // last row held.
  EXPECT_EQ(dbf::trim(a.row().text(disa)), "");
  EXPECT_EQ(a.row().number(ambito), 0);
  a.skip(-1);
  EXPECT_EQ(a.recno(), 2u);
  // Two live rows precede row 2, so five steps back run off the top and the cursor rests on the
  // first row with bof set.
  a.skip(-5);
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recno(), 0u);
  a.go_bottom();
  EXPECT_EQ(a.recno(), 2u);
  EXPECT_FALSE(a.bof());

  // go_to reaches a row the order lacks; moving on from it gives EOF.
  a.go_to(3);
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_EQ(dbf::trim(a.row().text(a.table().field("cod_estab"))), "000004");
  a.skip();
  EXPECT_TRUE(a.eof());
  // 5 is the row count: end of file is reached by moving, not by number.
  EXPECT_THROW(a.go_to(5), std::out_of_range);
}

TEST(XbaseWorkAreas, SeekOnCompositeKey) {
  TempDir dir;
  make_establec(dir / "establec.dbf");
  WorkAreas s;
  WorkArea& a = s.open(6, dir / "establec.dbf", "establec", dbf::Access::Shared, OrderSource::build("cod_disa+cod_red"));
  struct Case {
    std::string key;
    TextMatch match;
    std::optional<uint32_t> recno;
  };
  // Exact ignores trailing blanks but wants the full key, so 01 finds nothing. RightLength
  // compares as far as the sought text goes, so 01 stops at row 0. Shorter compares as far as the
  // shorter side goes, so 020199 matches 0201. A miss leaves the cursor at end of file.
  const Case cases[] = {
      {"0102", TextMatch::Exact, 1},     {"0102  ", TextMatch::Exact, 1}, {"0201", TextMatch::Exact, 2},
      {"01", TextMatch::Exact, {}},      {"0199", TextMatch::Exact, {}},  {"01", TextMatch::RightLength, 0},
      {"02", TextMatch::RightLength, 2}, {"03", TextMatch::RightLength, {}}, {"020199", TextMatch::Shorter, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(a.seek(c.key, c.match), c.recno.has_value());
    EXPECT_EQ(a.eof(), !c.recno.has_value());
    EXPECT_EQ(a.recno(), c.recno.value_or(a.table().record_count()));
  }
  // The first row of a key is deleted: seek finds the next one.
  a.table().set_deleted(1, true);
  EXPECT_TRUE(a.seek("0102"));
  EXPECT_EQ(a.recno(), 4u);

  WorkArea& plain = s.open(7, dir / "establec.dbf", "sin_orden", dbf::Access::ReadOnly);
  EXPECT_THROW(plain.seek("01"), std::logic_error);
}

TEST(XbaseWorkAreas, OrderLoadedFromIndexFile) {
  TempDir dir;
  make_establec(dir / "establec.dbf");
  {
    const dbf::Table t = dbf::Table::open(dir / "establec.dbf", dbf::Access::ReadOnly);
    dbf::Index::build(t, "cod_disa+cod_red").save(dir / "establec.idx");
  }
  WorkAreas s;
  WorkArea& a = s.open(6, dir / "establec.dbf", "establec", dbf::Access::ReadOnly,
                       OrderSource::load(dir / "establec.idx"));
  ASSERT_NE(a.order(), nullptr);
  EXPECT_TRUE(a.seek("0201"));
  EXPECT_EQ(a.recno(), 2u);
  // The table exists but its index does not: the open fails as a whole and area 7 stays closed.
  EXPECT_THROW(s.open(7, dir / "establec.dbf", "otra", dbf::Access::ReadOnly, OrderSource::load(dir / "none.idx")),
               dbf::TableError);
  EXPECT_FALSE(s.area(7).is_open());
}

}  // namespace
}  // namespace vok::xbase
