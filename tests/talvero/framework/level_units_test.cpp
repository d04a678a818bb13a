// The units of a pass: establishments grouped by the level key fields of its presentation
// level, and the rows of trabajo that carry a unit's level keys.

#include "talvero/framework/level_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_folder.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using testing::ProgramFolder;

class LevelUnitsTest : public ::testing::Test {
 protected:
  // The order matters: the files are written first, then the year table is opened, and the filter
  // is set on the open session. The tests build their RecordSelection from that state.
  void SetUp() override {
    testing::write_record_catalogs(folder_,
                                   {"000000001|UNO|01|01|01", "000000002|DOS|02|01|01", "000000003|TRES|01|02|00",
                                    "000000004|CUATRO|01|01|02"},
                                   {}, {});
    // The only record belongs to establishment 000000001, yet the tests expect units for the other
    // establishments too: units follow the catalog and not the records present.
    fixtures::write_year_table(folder_.year_folder(2019), "vok", 2019, {rec("cod_estab=000000001 fecha=2019-03-02")});
    ASSERT_TRUE(opendbf(folder_.session, "vok"));
    SetFilterX(folder_.session);
  }

  const dbf::Table& establec() { return folder_.session.areas.area("establec").table(); }

  ProgramFolder folder_;
};

// Establishments 0 to 3 by establec's rows, 4 the missing one (a blank row).
TEST_F(LevelUnitsTest, GroupsTheEstablishmentsByTheLevelsPrefixInTheOrderFirstMet) {
  const RecordSelection selection(folder_.session);
  struct Case {
    int cpresenta;
    std::vector<std::string> prefixes;
    std::vector<uint32_t> of_establishment;
  };
  // Level 2 groups by the first two characters, so establishments 0, 2 and 3 share "01". Level 3
  // takes four, which moves TRES to "0102" but leaves CUATRO with UNO in "0101". Units are
  // numbered as first met, hence "0201" before "0102". The blank row forms its own unit at the
  // end, except at level 1, where the empty prefix puts everything in one unit.
  const std::vector<Case> cases = {
      {1, {""}, {0, 0, 0, 0, 0}},
      {2, {"01", "02", "  "}, {0, 1, 0, 0, 2}},
      {3, {"0101", "0201", "0102", "    "}, {0, 1, 2, 0, 3}},
      {5, {"000000001", "000000002", "000000003", "000000004", "         "}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cpresenta);
    const LevelUnits units(selection, establec(), c.cpresenta);
    std::vector<std::string> prefixes;
    for (uint32_t u = 0; u < units.size(); ++u) prefixes.push_back(units.prefix(u));
    EXPECT_EQ(prefixes, c.prefixes);
    std::vector<uint32_t> of_establishment;
    // The count includes the missing establishment, so index 4 is asked for as well.
    for (uint32_t e = 0; e < selection.establishment_count(); ++e) of_establishment.push_back(units.of_establishment(e));
    EXPECT_EQ(of_establishment, c.of_establishment);
  }
}

TEST_F(LevelUnitsTest, AUnitsRowCarriesItsLevelKeysTrimmed) {
  const RecordSelection selection(folder_.session);
  const LevelUnits units(selection, establec(), 3);
  WorkTable trabajo({"codigo"}, {"col01"});
  // Unit 2 of level 3 is "0102", the one of TRES. The code is padded with blanks, and the row is
  // found again under that same padded text.
  const WorkTable::Row& row = units.append_row(trabajo, "0102      ", 2);
  EXPECT_EQ(trabajo.find("0102      "), 0u);
  EXPECT_EQ(row.level[kCodDisa], "01");
  EXPECT_EQ(row.level[kCodRed], "02");
  // TRES has "00" as its third key, but level 3 stops at the second, so this one stays empty.
  EXPECT_EQ(row.level[kCodMic], "");
  EXPECT_EQ(row.texts, std::vector<std::string>{""});
  // Unit 3 is the missing establishment. Its blank key is trimmed to an empty text.
  EXPECT_EQ(units.append_row(trabajo, "    ", 3).level[kCodDisa], "");
}

}  // namespace
}  // namespace vok::talvero
