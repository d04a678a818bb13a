/*
 * Drives commands that throw through the runner and checks where each answer to the error box
 * leads. Retry calls the same command again, Ignore gives it up and lets the event loop go on, and
 * Abort ends the loop and marks the runner as aborted. Answers are queued in the recording UI
 * before the command starts, because the box is answered while run() is still working. The
 * recording frontend plays queued events as the event loop and logs its calls.
 */
#include "talvero/shell/command_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dbf/table.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"
#include "tests/talvero/shell/recorders.h"

namespace vok::talvero {
namespace {

class CommandRunnerTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the session needs ui, the frontend
  // keeps a reference to log, and the runner needs both session and frontend.
  fixtures::TempFolder tmp;
  fixtures::RecordingUi ui;
  Session session{ui, files::DriveMap()};
  testing::CallLog log;
  testing::RecordingFrontend frontend{log};
  CommandRunner runner{session, frontend};
  int runs = 0;
  bool next_event_ran = false;

  // A report that fails on its first `failures` runs and says "Listo...." when it ends.
  std::function<void()> report(int failures) {
    // The count lives in the fixture and not in the closure, so it goes on across retries:
    // report(2) throws on runs 1 and 2 and ends normally on run 3.
    return [this, failures] {
      if (++runs <= failures) throw std::runtime_error("vok_2018.dbf: record 7 is damaged");
      ui.status("Listo....");
    };
  }

  // The event loop runs a report that fails once, then an event that ends the loop.
  void run_loop_with_a_failing_report() {
    // The second event is needed when the first doesn't end the loop, because the recording loop
    // throws once its queue is empty.
    frontend.events = {[&] { EXPECT_FALSE(runner.run("r_gene11", report(1))); },
                       [&] {
                         next_event_ran = true;
                         frontend.end_event_loop();
                       }};
    frontend.run_event_loop();
  }
};

TEST_F(CommandRunnerTest, RetryRunsTheCommandAgain) {
  const auto table = tmp / "vok_2018.dbf";
  dbf::Table::create(table, {dbf::FieldDef::character("cod_estab", 9)});
  // The table open in the work area is what fills "Tabla procesando" in the box; the tests that
  // open none expect that line to be empty.
  session.areas.open(1, table, "ladata");
  // One answer is used up per failure, so two retries bring the command to its third run.
  ui.answers = {ui::Answer::Retry, ui::Answer::Retry};

  EXPECT_TRUE(runner.run("r_gene11", report(2)));
  EXPECT_EQ(runs, 3);
  ASSERT_EQ(ui.messages.size(), 2u);
  const std::string& text = ui.messages[0].text;
  EXPECT_NE(text.find("Mensaje de error: vok_2018.dbf: record 7 is damaged\n"), std::string::npos);
  EXPECT_NE(text.find("Número de error : 1\n"), std::string::npos);
  EXPECT_NE(text.find("Módulo de error : r_gene11\n"), std::string::npos);
  EXPECT_NE(text.find("Tabla procesando: " + table.string() + "\n"), std::string::npos);
  // The status is set at the end of the report, so a single entry shows that neither failed run
  // got that far.
  EXPECT_EQ(ui.statuses, std::vector<std::string>{"Listo...."});
  EXPECT_FALSE(runner.aborted());
}

TEST_F(CommandRunnerTest, TheBoxNamesTheOfficeToReportTo) {
  ui.answers = {ui::Answer::Ignore};
  EXPECT_FALSE(runner.run("Finaliza", report(1)));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Stop);
  EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::AbortRetryIgnore);
  EXPECT_EQ(ui.messages[0].text,
            "Ha ocurrido un error inesperado:\n"
            "Mensaje de error: vok_2018.dbf: record 7 is damaged\n"
            "Número de error : 1\n"
            "Línea de error  : \n"
            "Número de línea : 0\n"
            "Módulo de error : Finaliza\n"
            "Tabla procesando: \n"
            "\n"
            "El programa finalizará, pero no olvide copiar e informar de este error\n"
            "a la DUSKANE - TEKAR");
}

TEST_F(CommandRunnerTest, IgnoreGivesTheCommandUpAndTheLoopGoesOn) {
  ui.answers = {ui::Answer::Ignore};
  run_loop_with_a_failing_report();
  EXPECT_TRUE(next_event_ran);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ui.statuses.empty());  // no success after the failure
  EXPECT_NE(ui.messages.at(0).text.find("Tabla procesando: \n"), std::string::npos);
  EXPECT_FALSE(runner.aborted());
}

// The exit steps are represented by a hook that fails the test when called, so Abort has to take
// it out of play before the window is closed.
TEST_F(CommandRunnerTest, AbortEndsTheLoopAndLeavesAHookThatOnlyQuits) {
  ui.answers = {ui::Answer::Abort};
  frontend.set_shutdown_hook([&] { ADD_FAILURE() << "the exit steps ran after Abort"; });
  run_loop_with_a_failing_report();
  EXPECT_FALSE(next_event_ran);
  EXPECT_TRUE(runner.aborted());
  EXPECT_TRUE(ui.statuses.empty());

  // Clearing the log leaves only what closing the window does, which must be a single end of the
  // loop.
  log.clear();
  frontend.close_application_window();
  EXPECT_EQ(log, testing::CallLog{"end_event_loop"});
}

}  // namespace
}  // namespace vok::talvero
