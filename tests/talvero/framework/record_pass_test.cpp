// The record pass runs in blocks on several threads and still shows its status texts as
// the sequential pass: progress every 2,000 visits, each visit's texts after its progress.

#include "talvero/framework/record_pass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "program_folder.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using testing::ProgramFolder;

// 4,100 records: every seventh lies in April, out of the period; every fifth record of the
// rest belongs to establishment 2, in another DISA.
class RecordPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_record_catalogs(folder_, {"000000001|UNO|01|01|01", "000000002|DOS|02|01|01"}, {}, {});
    const std::filesystem::path year = fixtures::write_year_table(
        folder_.year_folder(2019), "vok", 2019,
        {rec("cod_estab=000000001 fecha=2019-03-02"), rec("cod_estab=000000002 fecha=2019-03-02"),
         rec("cod_estab=000000001 fecha=2019-04-02")});
    testing::repeat_rows(year, 4100, [](size_t i) { return i % 7 == 6 ? 2 : i % 5 == 4 ? 1 : 0; });
    ASSERT_TRUE(opendbf(folder_.session, "vok"));
  }

  const dbf::Table& records() { return folder_.session.areas.area(kLadataArea).table(); }

  // The pass's texts as the sequential pass shows them: each visit of `visited` in order,
  // its progress text every 2,000, then "note <row>" for the rows of `noted`.
  std::vector<std::string> sequential(const std::vector<uint32_t>& visited, const std::set<uint32_t>& noted) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < visited.size(); ++i) {
      if ((i + 1) % 2000 == 0) texts.push_back(progress_text(static_cast<uint32_t>(i + 1), " de ", 4100));
      if (noted.contains(visited[i])) texts.push_back("note " + std::to_string(visited[i]));
    }
    return texts;
  }

  ProgramFolder folder_;
};

TEST_F(RecordPassTest, ShowsTheTextsInRecordOrder) {
  State& state = folder_.session.state;
  state.settings._vmnivel = 2;
  state._cdisa = "01";
  SetFilterX(folder_.session);
  const RecordSelection selection(folder_.session);
  std::vector<uint32_t> visited;
  folder_.session.areas.area(kLadataArea).for_each([&](const dbf::Row& row) { visited.push_back(row.recno()); });
  // Notes on the visits just before, at and after a progress text, and on the last.
  const std::set<uint32_t> noted = {visited[1998], visited[1999], visited[2000], visited.back()};

  for (const bool outside_scope : {false, true}) {
    SCOPED_TRACE(outside_scope);
    folder_.ui.statuses.clear();
    std::atomic<uint32_t> visits = 0, outside = 0;
    run_record_pass(folder_.ui, records(), selection, {.threads = 4, .block_rows = 97, .outside_scope = outside_scope},
                    [&](size_t, const PassRecord& record, VisitNotes& notes) {
                      if (!record.in_scope) {
                        ++outside;
                        EXPECT_EQ(record.row.text(records().field("cod_estab")), "000000002");
                        return;
                      }
                      ++visits;
                      EXPECT_EQ(record.establishment, 0u);
                      if (noted.contains(record.row.recno()))
                        notes.status("note " + std::to_string(record.row.recno()));
                    });
    EXPECT_EQ(visits, visited.size());
    EXPECT_EQ(outside, outside_scope ? 703u : 0u);  // establishment 2's records of March
    EXPECT_EQ(folder_.ui.statuses, sequential(visited, noted));
  }
}

TEST(PassProgress, ShowsEveryTwoThousandthVisitAcrossBlocks) {
  fixtures::RecordingUi ui;
  PassProgress progress(ui, ". de ", 12345);
  progress.show_visits(1999);
  EXPECT_TRUE(ui.statuses.empty());
  progress.show_visits(2002);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"- Contabilizando registros:     2000. de    12345 registros.",
                                                   "- Contabilizando registros:     4000. de    12345 registros."}));
}

}  // namespace
}  // namespace vok::talvero
