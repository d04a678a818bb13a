#include "platform/ui/command_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/error_box.h"
#include "tests/support/recording_ui.h"

namespace vok::ui {
namespace {

constexpr std::string_view kReportTo = "a la MESA DE AYUDA - TEKAR";

// A program with one table open, which counts the times it was told to quit.
class RecordingHost : public CommandHost {
 public:
  std::string current_table_path() const override { return table; }
  void abort_program() override { ++aborts; }

  std::string table;
  int aborts = 0;
};

class RunUnderErrorBox : public ::testing::Test {
 protected:
  fixtures::RecordingUi ui;
  RecordingHost host;
  CommandRunner runner{ui, host, std::string(kReportTo)};
  int runs = 0;

  // A command that fails on its first `failures` runs and says "Listo...." when it ends.
  std::function<void()> command(int failures) {
    return [this, failures] {
      if (++runs <= failures) throw std::runtime_error("vok_2018.dbf: record 7 is damaged");
      ui.status("Listo....");
    };
  }

  // Runs a command that fails once and answers its box with `answer`.
  bool run_failing_once(Answer answer) {
    ui.answers = {answer};
    return runner.run("r_gene11", command(1));
  }
};

TEST_F(RunUnderErrorBox, RetryRunsTheCommandAgain) {
  host.table = "/home/ana/vok/C/programa/2018/vok_2018.dbf";
  ui.answers = {Answer::Retry, Answer::Retry};

  EXPECT_TRUE(runner.run("r_gene11", command(2)));
  EXPECT_EQ(runs, 3);
  ASSERT_EQ(ui.messages.size(), 2u);
  const ErrorReport shown{"r_gene11", kExceptionErrorNumber, "vok_2018.dbf: record 7 is damaged", "", 0, host.table};
  EXPECT_EQ(ui.messages[0].text, error_box_text(shown, kReportTo));
  EXPECT_EQ(ui.messages[0].text, ui.messages[1].text);
  EXPECT_EQ(ui.statuses, std::vector<std::string>{"Listo...."});
  EXPECT_FALSE(runner.aborted());
  EXPECT_EQ(host.aborts, 0);
}

TEST_F(RunUnderErrorBox, IgnoreGivesTheCommandUp) {
  EXPECT_FALSE(run_failing_once(Answer::Ignore));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ui.statuses.empty());  // no success after the failure
  EXPECT_NE(ui.messages.at(0).text.find("Tabla procesando: \n"), std::string::npos);
  EXPECT_FALSE(runner.aborted());
  EXPECT_EQ(host.aborts, 0);
}

TEST_F(RunUnderErrorBox, AbortTellsTheProgramToQuit) {
  EXPECT_FALSE(run_failing_once(Answer::Abort));
  EXPECT_TRUE(runner.aborted());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(host.aborts, 1);
}

}  // namespace
}  // namespace vok::ui
