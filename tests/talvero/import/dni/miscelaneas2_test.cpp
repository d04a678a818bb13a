// The scratch query over 2013: which records it lists, how often, and where it looks.

#include "talvero/import/dni/miscelaneas2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

TEST(Miscelaneas2, ListsARecordOnceForEverySlotThatALaterOneRepeats) {
  testing::ImportFolder f;
  f.ui.browse_fields = {"num_reg"};
  fs::create_directories(f.root() / "2013");
  fixtures::write_year_table(f.root() / "2013", "vok", 2013,
                             {rec("num_reg=1", {"DA001  1  ", "DB001     ", "DC001     ", "DD001     ", "PE001  2  ",
                                                "PE001  2  "}),
                              rec("num_reg=2", {"DA001     ", "DB001     ", "DA001     ", "DD001     ", "DE001     ",
                                                "DA001     "}),
                              rec("num_reg=3", {"DA001     ", "DA001     ", "DC001     ", "DD001     ", "DE001     "}),
                              // slot 6 differs from slot 5 only in its lab value
                              rec("num_reg=4", {"DA001     ", "DB001     ", "DC001     ", "DD001     ", "PE001  2  ",
                                                "PE001  3  "})});

  miscelaneas2(f.session);

  ASSERT_EQ(f.ui.browsed.size(), 1u);
  // Slot 1 repeated, then slot 3, then slot 5: the lists one after the other.
  EXPECT_EQ(f.ui.browsed_rows[0], (std::vector<std::string>{"2", "2", "1"}));
  EXPECT_FALSE(fs::exists(f.ui.browsed[0].table));  // erased when the window closed
  EXPECT_FALSE(f.session.ended_early);
}

TEST(Miscelaneas2, WithoutTheYear2013ItSaysSoAndOpensNoWindow) {
  testing::ImportFolder f;
  fs::create_directories(f.root() / "2019");
  fixtures::write_year_table(f.root() / "2019", "vok", 2019, {rec("", {"DA001     ", "DA001     "})});

  miscelaneas2(f.session);

  EXPECT_EQ(f.ui.statuses, std::vector<std::string>{"El Año 2013, no ha sido importado ni procesado"});
  EXPECT_TRUE(f.ui.browsed.empty());
  EXPECT_TRUE(f.session.ended_early);
}

}  // namespace
}  // namespace vok::talvero
