// The level driver's passes, the cell names and the frame of a list sheet.

#include "talvero/framework/level_driver.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/workbook/workbook.h"
#include "talvero/framework/cells.h"
#include "talvero/framework/list_sheet.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

// Records each pass with the level and codes its filter would see.
class RecordingReport final : public GeneralReport {
 public:
  // Only a reference to the state is kept, so the state must outlive the report.
  explicit RecordingReport(const State& state) : state_(state) {}
  // The state is read at the moment of the call, which captures the values the driver has set for
  // this pass. The pass is recorded before the throw, so a failing pass is listed too.
  void p_ReportesX(int cpresenta) override {
    passes.push_back({cpresenta, state_.settings._vmnivel, state_._cred, state_._cmred});
    if (cpresenta == fail_at) throw std::runtime_error("pass failed");
  }
  void ExcelHead_Adicionales() override {}

  struct Pass {
    int cpresenta;
    int nivel;
    std::string cred;
    std::string cmred;
    bool operator==(const Pass&) const = default;
  };
  std::vector<Pass> passes;
  // Zero means that no pass fails, since the passes driven here are numbered from 1.
  int fail_at = 0;

 private:
  const State& state_;
};

// Most levels run their passes with the scope untouched. Level 2 widens it as it goes: pass 4 runs
// at level 3 with _cred "00", and pass 5 at level 4 with _cmred "00" as well. Level 3 does the
// same for its pass 5, changing only _cmred. The second pass isn't always the next number: levels
// 8 and 11 go on to pass 5.
TEST(LevelDriver, EachScopeLevelRunsItsPassesInOrder) {
  using P = RecordingReport::Pass;
  const struct {
    int nivel;
    std::vector<P> passes;
  } cases[] = {
      {1, {{1, 1, "r", "m"}, {2, 1, "r", "m"}}},
      {2, {{2, 2, "r", "m"}, {3, 2, "r", "m"}, {4, 3, "00", "m"}, {5, 4, "00", "00"}}},
      {3, {{3, 3, "r", "m"}, {4, 3, "r", "m"}, {5, 4, "r", "00"}}},
      {4, {{4, 4, "r", "m"}, {5, 4, "r", "m"}}},
      {5, {{5, 5, "r", "m"}}},
      {6, {{6, 6, "r", "m"}, {7, 6, "r", "m"}}},
      {7, {{7, 7, "r", "m"}, {8, 7, "r", "m"}}},
      {8, {{8, 8, "r", "m"}, {5, 8, "r", "m"}}},
      {9, {{9, 9, "r", "m"}, {10, 9, "r", "m"}}},
      {10, {{10, 10, "r", "m"}, {11, 10, "r", "m"}}},
      {11, {{11, 11, "r", "m"}, {5, 11, "r", "m"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nivel);
    testing::ProgramFolder folder;
    State& state = folder.session.state;
    state.settings._vmnivel = c.nivel;
    state._cred = "r";
    state._cmred = "m";
    RecordingReport report(state);
    ProcesosPorNivel(folder.session, report);
    EXPECT_EQ(report.passes, c.passes);
    // The level and both codes must be back to the chosen values after the last pass, whatever the
    // passes changed.
    EXPECT_EQ(state.settings._vmnivel, c.nivel);
    EXPECT_EQ(state._cred, "r");
    EXPECT_EQ(state._cmred, "m");
  }
}

TEST(LevelDriver, AFailingPassStillPutsTheScopeBack) {
  testing::ProgramFolder folder;
  State& state = folder.session.state;
  state.settings._vmnivel = 2;
  state._cred = "07";
  state._cmred = "03";
  RecordingReport report(state);
  // Pass 5 is the last one of level 2. By then the level is 4 and both codes are "00", so all
  // three values have to be restored after the throw.
  report.fail_at = 5;
  EXPECT_THROW(ProcesosPorNivel(folder.session, report), std::runtime_error);
  EXPECT_EQ(state.settings._vmnivel, 2);
  EXPECT_EQ(state._cred, "07");
  EXPECT_EQ(state._cmred, "03");
}

// Rows come before columns in the arguments, while the names put the column letters first. Letters
// count in 26s without a zero: column 28 is 26 + 2, or AB, and 312 is 11 * 26 + 26, or KZ.
TEST(Cells, NamesInLettersAndNumbers) {
  EXPECT_EQ(f_celda(10, 28), "AB10");
  EXPECT_EQ(xlsColumn(1), "A");
  EXPECT_EQ(xlsColumn(26), "Z");
  EXPECT_EQ(xlsColumn(27), "AA");
  EXPECT_EQ(f_celdaC(312), "KZ");
  EXPECT_EQ(xlsRange(12, 2, 20, 4), "B12:D20");
  EXPECT_EQ(xlsRows(3, 5), "3:5");
  EXPECT_EQ(xlsColumns(2, 4), "B:D");
}

TEST(LineasYBordes, AOneRowHeaderHasNoInsideHorizontalLine) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.add_sheet("x");
  // Columns 1 to 3, header rows 7 to 7, body rows 8 to 10. With a single header row, its top and
  // bottom are both outer edges and get the medium line.
  LineasYBordes(sheet, 1, 3, 7, 7, 8, 10);
  // The style is looked up at each call, so the same helper also sees what the second
  // LineasYBordes call changes.
  const auto style = [&](uint32_t r, uint32_t c) { return book.styles().style(sheet.cell(r, c).style); };
  EXPECT_EQ(style(7, 2).top.style, workbook::BorderStyle::medium);
  EXPECT_EQ(style(7, 2).bottom.style, workbook::BorderStyle::medium);
  EXPECT_EQ(style(7, 2).left.style, workbook::BorderStyle::thin);
  EXPECT_EQ(style(7, 2).fill, workbook::Color::palette(33));
  EXPECT_EQ(style(9, 2).top.style, workbook::BorderStyle::none);  // no inside lines in the body
  EXPECT_EQ(style(9, 3).right.style, workbook::BorderStyle::medium);
  EXPECT_TRUE(style(9, 2).fill.automatic());

  // Now the header has two rows, 1 and 2, and the line between them is dotted.
  LineasYBordes(sheet, 1, 3, 1, 2, 3, 4);
  EXPECT_EQ(style(1, 1).bottom.style, workbook::BorderStyle::dotted);
}

}  // namespace
}  // namespace vok::talvero
