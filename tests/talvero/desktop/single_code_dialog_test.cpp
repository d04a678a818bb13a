// The single-code dialog offscreen: what "Presentar" hands on, and closing.

#include "talvero/desktop/single_code_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

// Runs the single-code dialog over a program folder with a launcher that just records the report
// names, so a test can tell whether "Presentar" started a report.
struct EspecificoFixture {
  testing::ProgramFolder folder;
  std::vector<std::string> started;
  EspecificoDialog dialog{folder.session, [this](std::string_view name, const std::function<void()>&) {
                            started.emplace_back(name);
                          }};
};

TEST(EspecificoDialog, PresentarStartsTheReportOnlyWithACode) {
  EspecificoFixture f;
  EXPECT_EQ(f.dialog.windowTitle(), QString::fromUtf8("Código Específico"));
  f.dialog.show();
  // With the box still empty nothing starts, yet the dialog ends as accepted, so the result alone
  // doesn't tell that a report ran.
  f.dialog.presentar();
  EXPECT_TRUE(f.started.empty());
  EXPECT_EQ(f.dialog.result(), QDialog::Accepted);

  EspecificoFixture g;
  g.dialog.show();
  // Real key events are sent, so the box's own change to capitals is exercised.
  QTest::keyClicks(g.dialog.Codigo(), "a970");
  EXPECT_EQ(g.dialog.Codigo()->text(), "A970");
  g.dialog.presentar();
  EXPECT_EQ(g.started, std::vector<std::string>{"especifico"});
  EXPECT_FALSE(g.dialog.isVisible());
}

}  // namespace
}  // namespace vok::talvero
