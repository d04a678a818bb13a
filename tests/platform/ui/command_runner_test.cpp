#include "platform/ui/command_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/recording_ui.h"

namespace vok::ui {
namespace {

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
  CommandRunner runner{ui, host, "a la MESA DE AYUDA - TEKAR"};
  int runs = 0;

  // A command that fails on its first `failures` runs and says "Listo...." when it ends.
  std::function<void()> command(int failures) {
    return [this, failures] {
      if (++runs <= failures) throw std::runtime_error("vok_2018.dbf: record 7 is damaged");
      ui.status("Listo....");
    };
  }
};

TEST_F(RunUnderErrorBox, RetryRunsTheCommandAgain) {
  host.table = "/home/ana/vok/C/programa/2018/vok_2018.dbf";
  ui.answers = {Answer::Retry, Answer::Retry};

  EXPECT_TRUE(runner.run("r_gene11", command(2)));
  EXPECT_EQ(runs, 3);
  ASSERT_EQ(ui.messages.size(), 2u);
  const std::string& text = ui.messages[0].text;
  EXPECT_NE(text.find("Mensaje de error: vok_2018.dbf: record 7 is damaged\n"), std::string::npos);
  EXPECT_NE(text.find("Número de error : 1\n"), std::string::npos);
  EXPECT_NE(text.find("Línea de error  : \n"), std::string::npos);
  EXPECT_NE(text.find("Número de línea : 0\n"), std::string::npos);
  EXPECT_NE(text.find("Módulo de error : r_gene11\n"), std::string::npos);
  EXPECT_NE(text.find("Tabla procesando: " + host.table + "\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\na la MESA DE AYUDA - TEKAR"));
  EXPECT_EQ(ui.statuses, std::vector<std::string>{"Listo...."});
  EXPECT_FALSE(runner.aborted());
  EXPECT_EQ(host.aborts, 0);
}

TEST_F(RunUnderErrorBox, IgnoreGivesTheCommandUp) {
  ui.answers = {Answer::Ignore};
  EXPECT_FALSE(runner.run("r_gene11", command(1)));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ui.statuses.empty());  // no success after the failure
  EXPECT_NE(ui.messages.at(0).text.find("Tabla procesando: \n"), std::string::npos);
  EXPECT_FALSE(runner.aborted());
  EXPECT_EQ(host.aborts, 0);
}

TEST_F(RunUnderErrorBox, AbortTellsTheProgramToQuit) {
  ui.answers = {Answer::Abort};
  EXPECT_FALSE(runner.run("r_gene11", command(1)));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(runner.aborted());
  EXPECT_EQ(host.aborts, 1);
}

}  // namespace
}  // namespace vok::ui
