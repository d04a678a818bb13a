/*
 * Runs the program from opening to exit against a recording desktop. run() performs the opening
 * sequence and enters the event loop, where the recorder calls in_loop once in place of the user
 * and returns; run() then goes on to the exit steps. Tests therefore set in_loop before run(), and
 * queue an answer in ui.answers before the question it belongs to. The launches counter tells
 * whether the exit reached its launch step.
 */
#include "quilmaro/shell/program.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "quilmaro/shell/menu1.h"
#include "tests/quilmaro/shell/quilmaro_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

class ProgramTest : public QuilmaroTest {
 protected:
  // Writes the catalogs without opening the session, since run() does that itself.
  void SetUp() override { write_catalogs(); }
  const Places places{std::string(kRutamatriz), std::string(kRutabase)};
  int launches = 0;
  Program program{session, desktop, [this] { ++launches; }};
};

TEST_F(ProgramTest, SalirAnsweredYesRunsTheExitSequenceOnce) {
  const fs::path diagnosticos = root() / "Tablas Diagnosticos_servicios";
  file_bytes::write(diagnosticos / "cie10.dbf", "x");
  file_bytes::write(diagnosticos / "listado.dbf", "x");
  desktop.in_loop = [&] { program.salir(); };
  program.run(places);
  EXPECT_EQ(desktop.opened, 1);
  EXPECT_EQ(desktop.ended, 1);
  EXPECT_EQ(ui.messages.back().text, "¿Desea salir de la aplicación?");
  EXPECT_EQ(ui.messages.back().title, "Salir");
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Question);
  EXPECT_FALSE(fs::exists(diagnosticos / "cie10.dbf"));
  EXPECT_FALSE(fs::exists(diagnosticos / "listado.dbf"));
  EXPECT_EQ(launches, 1);
  // A second exit with a fresh callback launches nothing, so the once-only rule doesn't depend on
  // which callback is passed.
  exit_sequence(session, [this] { ++launches; });
  EXPECT_EQ(launches, 1);
}

TEST_F(ProgramTest, SalirAnsweredNoChangesNothing) {
  desktop.in_loop = [&] {
    const State before = session.state;
    ui.answers.push_back(ui::Answer::No);
    program.salir();
    // Checked inside the loop: the recorder's loop returns by itself afterwards, so run() still
    // reaches the exit and launches once.
    EXPECT_EQ(desktop.ended, 0);
    EXPECT_EQ(session.state.principal.focus, before.principal.focus);
    EXPECT_EQ(session.state.bandindex, before.bandindex);
  };
  program.run(places);
  EXPECT_EQ(launches, 1);
}

TEST_F(ProgramTest, AMissingFileEndsTheCommandWithItsName) {
  // Both spellings are removed because file names may be case-sensitive; removing an absent file
  // is no error.
  fs::remove(base() / "Tabdiag.dbf");
  fs::remove(base() / "tabdiag.dbf");
  desktop.in_loop = [&] { EXPECT_FALSE(program.run_command("menu1", [&] { refresh(session); })); };
  program.run(places);
  EXPECT_EQ(ui.messages.front().text, "No existe el archivo Tabdiag.dbf - Proceda a verificar. Gracias");
  EXPECT_FALSE(session.state.bandindex);
}

TEST_F(ProgramTest, AnUnexpectedErrorShowsTheBoxWithTheOfficeAndAbortQuits) {
  desktop.in_loop = [&] { program.run_command("menu1", [] { throw std::runtime_error("roto"); }); };
  ui.answers.push_back(ui::Answer::Abort);
  program.run(places);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("a la PELMORA - TEKAR"), std::string::npos);
  EXPECT_NE(ui.messages[0].text.find("roto"), std::string::npos);
  EXPECT_TRUE(program.aborted());
  // Abort leaves without the launch step, unlike a normal end of the loop.
  EXPECT_EQ(launches, 0);
}

TEST_F(ProgramTest, ASecondQuilmaroOnTheSameRootIsKeptOut) {
  // Must stay in scope: the lock lasts as long as this object, and the second attempt has to meet
  // it still held.
  std::optional<files::FolderLock> first = take_root(root());
  ASSERT_TRUE(first);
  EXPECT_FALSE(take_root(root()));
}

}  // namespace
}  // namespace vok::quilmaro::testing
