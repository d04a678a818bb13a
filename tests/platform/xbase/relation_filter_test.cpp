/*
 * Opens three tables in work areas, chains them by relations and checks that moving the first one
 * carries the other two along, and that filters on the first can read the rows the others stand
 * on. Both rest on the same order of events: the parent moves, each child looks up its key, and
 * only then are the child's fields read. Expected rows are numbers in the parent table, counted
 * from 0 with the deleted row included.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/condition.h"
#include "platform/xbase/work_areas.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::make_table;

// ladata -> establec (cod_estab) -> disa (cod_disa). Row 1 has no establishment, the
// establishment of row 2 has no DISA, row 3 is deleted.
class XbaseRelated : public ::testing::Test {
 protected:
  void SetUp() override {
    make_table(dir_ / "ladata.dbf",
               {dbf::FieldDef::character("cod_estab", 6), dbf::FieldDef::character("plaza", 4),
                dbf::FieldDef::date("fecha")},
               {{"000001", "P001", "20190301"},
                {"000009", "P002", "20190315"},
                {"000003", "P001", "20190331"},
                {"*", "000001", "P001", "20190310"},
                {"000002", "P999", "20190401"}});
    make_table(dir_ / "establec.dbf",
               {dbf::FieldDef::character("cod_estab", 6), dbf::FieldDef::character("cod_disa", 2),
                dbf::FieldDef::character("desc", 10), dbf::FieldDef::numeric("ambito", 1)},
               {{"000001", "01", "UNO", "1"}, {"000002", "01", "DOS", "2"}, {"000003", "02", "TRES", "0"}});
    make_table(dir_ / "disa.dbf", {dbf::FieldDef::character("cod_disa", 2), dbf::FieldDef::character("desc_disa", 10)},
               {{"01", "LIMA"}});
    // The parent is opened without an order, while each child gets one built on the field it is
    // looked up by, which relate() requires. The two relations make a chain, so one move of
    // ladata_ positions establec_ and, through it, disa_.
    ladata_ = &s_.open(1, dir_ / "ladata.dbf", "ladata", dbf::Access::ReadOnly);
    establec_ = &s_.open(6, dir_ / "establec.dbf", "establec", dbf::Access::ReadOnly, OrderSource::build("cod_estab"));
    disa_ = &s_.open(3, dir_ / "disa.dbf", "disa", dbf::Access::ReadOnly, OrderSource::build("cod_disa"));
    ladata_->relate(*establec_, "cod_estab");
    establec_->relate(*disa_, "cod_disa");
    s_.select(1);
  }

  std::string text(WorkArea& a, const char* field) { return std::string(dbf::trim(a.row().text(a.table().field(field)))); }

  // The visible rows of ladata under its filter.
  std::vector<uint32_t> visible() {
    // Walking the rows moves ladata_ and its children and leaves ladata_ at the end, so a test
    // must check any position it cares about before calling this.
    std::vector<uint32_t> rows;
    ladata_->for_each([&](const dbf::Row& r) { rows.push_back(r.recno()); });
    return rows;
  }

  TempDir dir_;
  WorkAreas s_;
  WorkArea* ladata_ = nullptr;
  WorkArea* establec_ = nullptr;
  WorkArea* disa_ = nullptr;
};

TEST_F(XbaseRelated, ChildrenFollowTheParentAndReadBlankWithoutMatch) {
  struct Seen {
    uint32_t recno;
    std::string desc;
    double ambito;
    bool establec_eof;
    std::string desc_disa;
    bool operator==(const Seen&) const = default;
  };
  const dbf::Field ambito = establec_->table().field("ambito");
  std::vector<Seen> seen;
  ladata_->for_each([&](const dbf::Row& r) {
    seen.push_back({r.recno(), text(*establec_, "desc"), establec_->row().number(ambito), establec_->eof(),
                    text(*disa_, "desc_disa")});
  });
  // Rows 1 and 2 both read ambito as 0 for different reasons. Row 1 found no establishment, so
  // establec_ is at EOF and reads blank; row 2 found one that stores 0. Only the EOF flag tells
  // them apart. In row 2 the chain breaks one level lower: "TRES" is found, but its code "02" is
  // not in disa.
  const std::vector<Seen> expected = {
      {0, "UNO", 1, false, "LIMA"},
      {1, "", 0, true, ""},
      {2, "TRES", 0, false, ""},
      {4, "DOS", 2, false, "LIMA"},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(establec_->eof());  // the parent ended at EOF

  // A move of the child itself holds until the parent moves again.
  ladata_->go_to(0);
  EXPECT_EQ(establec_->recno(), 0u);
  // Moving establec_ by hand also moves its own child: row 2 has code "02", so disa_ reads blank
  // while ladata_ stays on row 0. The next move of ladata_, to "000002", puts establec_ back in
  // step on row 1.
  establec_->go_to(2);
  EXPECT_EQ(establec_->recno(), 2u);
  EXPECT_EQ(text(*disa_, "desc_disa"), "");
  ladata_->go_to(4);
  EXPECT_EQ(establec_->recno(), 1u);
  EXPECT_EQ(text(*disa_, "desc_disa"), "LIMA");

  // Closing the child drops the relation; the parent still moves.
  s_.close("disa");
  ladata_->go_top();
  EXPECT_EQ(text(*establec_, "desc"), "UNO");
}

TEST_F(XbaseRelated, RelationNeedsAnOrderAndNoCycle) {
  EXPECT_THROW(establec_->relate(*ladata_, "cod_estab"), std::logic_error);  // ladata has no order
  EXPECT_THROW(disa_->relate(*establec_, "cod_disa"), std::logic_error);     // disa -> establec -> disa
  // disa_ has an order and this relation would close no cycle, so the unknown field is the only
  // cause left. It gives a TableError, unlike the two cases above.
  EXPECT_THROW(ladata_->relate(*disa_, "no_field"), dbf::TableError);
}

TEST_F(XbaseRelated, FiltersJoinedWithAndOverRelatedRows) {
  const dbf::Table& t = ladata_->table();
  // Both ends belong to the range: row 0 is dated on the first day and row 2 on the last, while
  // row 4 falls one day after.
  const Condition period = date_between(t, "fecha", dbf::Date::from_ymd(2019, 3, 1), dbf::Date::from_ymd(2019, 3, 31));
  // The test is made on whatever row establec_ stands on, so it gives the right answer only after
  // the relation has moved it for the parent row in question.
  const Condition disa01 = related_field_equals(*establec_, "cod_disa", "01");
  struct Case {
    const char* name;
    Condition condition;
    std::vector<uint32_t> rows;
  };
  // A parent without an establishment reads blank there, so row 1 fails "disa" but passes "not
  // disa". Row 1 enters "disa or staff" through its plaza alone. In the sector case row 2 drops
  // out because its ambito is 0, below the range. RightLength compares only the three characters
  // of "P00", which lets in "P001" and "P002" but not "P999".
  const Case cases[] = {
      {"no filter", Condition(), {0, 1, 2, 4}},
      {"period", period, {0, 1, 2}},
      {"period and disa", period.and_(disa01), {0}},
      {"joined to no filter", Condition().and_(period), {0, 1, 2}},
      {"disa or staff", disa01.or_(field_equals(t, "plaza", "P002")), {0, 1, 4}},
      {"not disa", disa01.not_(), {1, 2}},
      {"related sector 1 to 9", on_related(*establec_, number_between(establec_->table(), "ambito", 1, 9)), {0, 4}},
      {"two levels down", related_field_equals(*disa_, "desc_disa", "LIMA"), {0, 4}},
      {"exact ignores trailing blanks", field_equals(t, "plaza", "P001  "), {0, 2}},
      {"exact needs the whole text", field_equals(t, "plaza", "P00"), {}},
      {"as far as the right-hand text", field_equals(t, "plaza", "P00", TextMatch::RightLength), {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ladata_->set_filter(c.condition);
    ladata_->go_top();
    if (c.rows.empty()) {
      // With no row to stand on, the area is at both ends at once.
      EXPECT_TRUE(ladata_->eof());
      EXPECT_TRUE(ladata_->bof());
    } else {
      EXPECT_EQ(ladata_->recno(), c.rows.front());
    }
    EXPECT_EQ(visible(), c.rows);
    EXPECT_EQ(ladata_->count(), c.rows.size());
  }

  // Moves honour the filter too.
  ladata_->set_filter(period.and_(field_equals(t, "plaza", "P001")));
  ladata_->go_top();
  ladata_->skip();
  EXPECT_EQ(ladata_->recno(), 2u);
  ladata_->skip();
  EXPECT_TRUE(ladata_->eof());
  ladata_->go_bottom();
  EXPECT_EQ(ladata_->recno(), 2u);
}

}  // namespace
}  // namespace vok::xbase
