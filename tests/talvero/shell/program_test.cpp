/*
 * Runs the whole program against recorders, from the hidden window through Inicializa and the
 * event loop to the exit steps. The frontend and the shows write to one shared log, which is how
 * the order of calls across both is checked. User actions are queued as events before run(), and
 * one of them has to end the loop. Finaliza saves the settings and launches the other program, and
 * it can be reached from the menu, from closing the window and from the main window's destruction.
 */
#include "talvero/shell/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/files/file_ops.h"
#include "talvero/shell/inicializa.h"
#include "talvero/shell/settings_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"
#include "tests/talvero/shell/recorders.h"

namespace vok::talvero {
namespace {

using testing::CallLog;

// A program folder with the three index files, drive C with brenvale, and the recorders.
class ProgramTest : public ::testing::Test {
 protected:
  // With the three index files present a start opens no catalog rebuild, and with brenvale.exe
  // present the launch can succeed. Tests that want another situation change these files.
  ProgramTest() {
    for (const char* name : {"dpto.idx", "bypass.idx", "mstrpers.idx"}) file_bytes::write(datos() / name, "");
    file_bytes::write(tmp / "C/brenvale/brenvale.exe", "");
  }

  // Maps C to a folder inside the temporary one, so the launcher's paths on that drive never reach
  // a real disk.
  static files::DriveMap drive_c(const std::filesystem::path& folder) {
    files::DriveMap drives;
    drives.map('C', folder);
    return drives;
  }
  std::filesystem::path root() const { return tmp / "talvero"; }
  std::filesystem::path datos() const { return root() / "Datos"; }
  std::filesystem::path mem() const { return root() / "talvero.mem"; }
  // Returns log.size() for a call that was not logged. Tests use this as "did not happen", and a
  // plain "less than" between two calls also needs the first to be present.
  size_t position(const std::string& call) const { return std::find(log.begin(), log.end(), call) - log.begin(); }

  // The order matters: drives uses tmp, the recorders keep references to log, and program comes
  // last because it is built from the members before it.
  fixtures::TempFolder tmp;
  files::DriveMap drives = drive_c(tmp / "C");
  fixtures::RecordingUi ui;
  Session session{ui, files::DriveMap()};
  CallLog log;
  testing::RecordingFrontend frontend{log};
  testing::RecordingShows shows{log};
  testing::RecordingStarter starter;
  reg::Launcher launcher{drives, starter};
  Program program{session, frontend, shows, launcher};
};

TEST_F(ProgramTest, FirstStartRunsTheStartOrderAndSalirEndsIt) {
  frontend.events = {[&] { program.Finaliza(); }};  // "Salir"
  program.run(root());

  // The shutdown hook goes in before the loop and is removed before the loop ends, so leaving
  // through the menu doesn't trigger the exit steps again through the hook.
  EXPECT_EQ(log, (CallLog{"hide_application_window", "show_acerca", "build_menu", "open_main_window",
                          "p_AmbitoEESS1", "p_Ambito1", "p_Servicio1", "p_Periodo1", "p_Edad1",
                          "p_GrupoProfesional2", "p_Financiador1", "p_GrupoEtnico2", "show_application_window",
                          "set_shutdown_hook", "run_event_loop", "remove_shutdown_hook", "end_event_loop"}));
  ASSERT_TRUE(frontend.look);
  EXPECT_EQ(frontend.look->caption, "Generador de Reportes VOK v3.05 ---> 28/12/2018 ");
  EXPECT_EQ(frontend.look->width, 800);
  EXPECT_EQ(frontend.look->height, 614);
  EXPECT_EQ(frontend.look->background.red, 165);
  EXPECT_EQ(frontend.look->background.green, 195);
  EXPECT_EQ(frontend.look->background.blue, 239);
  EXPECT_EQ(frontend.look->icon, root() / "VOK.ICO");
  EXPECT_EQ(session.state._pathraiz, root());
  EXPECT_EQ(session.state._pathdatos, datos());
  EXPECT_EQ(session.state.settings._vmfechaini, dbf::Date::from_ymd(current_year(), 1, 1));
  EXPECT_EQ(session.state.settings._vmfechafin, dbf::Date::from_ymd(current_year(), 12, 31));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProgramTest, SalirThenTheMainWindowsDestructionSaveTwiceAndLaunchOnce) {
  frontend.events = {[&] { program.Finaliza(); }};
  program.run(root());
  const std::string saved = file_bytes::read(mem());
  ASSERT_EQ(starter.starts.size(), 1u);
  EXPECT_EQ(starter.starts[0].back(), (tmp / "C/brenvale/brenvale.exe").string());
  // Inicializa sets this to "F" and the launch leaves "T"; the second Finaliza below then starts
  // nothing more.
  EXPECT_EQ(session.state.form_lanzador, "T");

  // Removing the file shows that the second call really writes it again, with the same content,
  // and that an old copy isn't being read.
  ASSERT_TRUE(files::remove_file(mem()));
  program.Finaliza();  // the main window is destroyed
  EXPECT_EQ(file_bytes::read(mem()), saved);
  EXPECT_EQ(starter.starts.size(), 1u);
}

// Closing goes through the hook that run() installed, so it must save and launch just as the menu
// does. The service is changed too, to show that the sector alone is put back.
TEST_F(ProgramTest, ClosingTheWindowSavesTheSectorAsAll) {
  frontend.events = {[&] {
    session.state.settings._vmambitoeess = "2";
    session.state.settings._vmservicio = "301201";
    frontend.close_application_window();
  }};
  program.run(root());
  // Reads the file directly. Going through Inicializa would prove nothing, as it sets the sector
  // to "0" itself.
  const Settings saved = restore_settings(mem(), 2018);
  EXPECT_EQ(saved._vmambitoeess, "0");
  EXPECT_EQ(saved._vmservicio, "301201");
  EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(ProgramTest, MissingIndexFileOpensTheCatalogRebuildOnceTheWindowIsShown) {
  struct Case {
    std::vector<std::string> removed;
    std::vector<std::string> added;
    bool rebuild;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{"bypass.idx"}, {}, true},
      {{"dpto.idx", "bypass.idx", "mstrpers.idx"}, {}, true},
      {{"mstrpers.idx"}, {"MSTRPERS.IDX"}, false},  // the name is found in any case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.removed));
    // Both spellings are removed first so that no case inherits files from the one before; a name
    // that isn't there is no problem.
    for (const char* name : {"dpto.idx", "bypass.idx", "mstrpers.idx", "MSTRPERS.IDX"}) files::remove_file(datos() / name);
    for (const char* name : {"dpto.idx", "bypass.idx", "mstrpers.idx"}) {
      if (std::find(c.removed.begin(), c.removed.end(), name) == c.removed.end()) file_bytes::write(datos() / name, "");
    }
    for (const std::string& name : c.added) file_bytes::write(datos() / name, "");
    log.clear();
    // The loop takes its events out of the queue, so each round has to queue its own ending.
    frontend.events = {[&] { frontend.end_event_loop(); }};
    program.run(root());
    // However many files are missing, the rebuild opens once: the case with all three removed
    // expects 1 as well.
    EXPECT_EQ(std::count(log.begin(), log.end(), "open_catalog_rebuild"), c.rebuild ? 1 : 0);
    if (c.rebuild) {
      EXPECT_GT(position("open_catalog_rebuild"), position("show_application_window"));
      EXPECT_LT(position("open_catalog_rebuild"), position("run_event_loop"));
    }
  }
}

// After Abort the two remaining ways out, closing the window and destroying the main window, must
// do nothing: no settings file is written and no program started.
TEST_F(ProgramTest, AbortInACommandQuitsWithoutTheExitSteps) {
  ui.answers = {ui::Answer::Abort};
  frontend.events = {[&] { program.run_command("r_gene11", [] { throw std::runtime_error("boom"); }); }};
  program.run(root());
  frontend.close_application_window();
  program.Finaliza();  // the main window is destroyed
  EXPECT_FALSE(files::path_exists(mem()));
  EXPECT_TRUE(starter.starts.empty());
}

// A catalog that fails while Inicializa shows the scope: the rest of Inicializa is given up.
class StartStepErrorTest : public ProgramTest {
 protected:
  // p_Ambito1 is the second show, so Inicializa fails partway and p_Servicio1 must not appear in
  // the log. The queued event is used only when the start gets as far as the loop.
  void start_with_answer(ui::Answer answer) {
    ui.answers = {answer};
    shows.fail_in = "p_Ambito1";
    frontend.events = {[&] { frontend.end_event_loop(); }};
    program.run(root());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Módulo de error : Inicializa\n"), std::string::npos);
    EXPECT_EQ(position("p_Servicio1"), log.size());
  }
};

// Only the failed step is given up: the window is still shown and the loop entered.
TEST_F(StartStepErrorTest, IgnoreGoesOnWithTheNextStep) {
  start_with_answer(ui::Answer::Ignore);
  EXPECT_LT(position("show_application_window"), log.size());
  EXPECT_LT(position("run_event_loop"), log.size());
}

// Both positions equal the log's size, so neither call was made.
TEST_F(StartStepErrorTest, AbortEndsTheStartBeforeTheWindowIsShown) {
  start_with_answer(ui::Answer::Abort);
  EXPECT_EQ(position("show_application_window"), log.size());
  EXPECT_EQ(position("run_event_loop"), log.size());
}

}  // namespace
}  // namespace vok::talvero
