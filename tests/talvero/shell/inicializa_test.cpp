/*
 * Runs Inicializa over a temporary program folder and checks the settings it leaves and the show
 * procedures it calls. A missing talvero.mem leads to defaults; an existing one is restored, with
 * some values put back to "all" when they have the wrong type or contradict each other. Each start
 * logs eight shows in a fixed order, and the variant called at a position tells which kind of
 * choice was restored.
 */
#include "talvero/shell/inicializa.h"

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/talvero/shell/recorders.h"

namespace vok::talvero {
namespace {

using testing::CallLog;
using testing::RecordingShows;

// Holds everything one start needs, so a test can build it from the settings text and then look at
// state and log. The log must be declared before shows, which keeps a reference to it.
struct Start {
  fixtures::TempFolder dir;
  CallLog log;
  RecordingShows shows{log};
  State state;

  // Inicializa over a program folder whose talvero.mem holds `mem` (no file when empty).
  explicit Start(const std::string& mem) {
    // Inicializa finds talvero.mem through this path, so both the path and the file have to be in
    // place before the call.
    state._pathraiz = dir.path();
    if (!mem.empty()) file_bytes::write(dir / "talvero.mem", mem);
    Inicializa(state, shows, 2018);
  }
};

TEST(InicializaTest, FirstStartWithoutSettingsFile) {
  fixtures::TempFolder dir;
  CallLog log;
  RecordingShows shows{log};
  State state;
  state._pathraiz = dir.path();
  // Starts at the opposite value, so the "F" expected below can only come from Inicializa.
  state.form_lanzador = "T";
  Inicializa(state, shows, 2018);

  const Settings& s = state.settings;
  EXPECT_EQ(s._vmnivel, 1);
  EXPECT_EQ(s._vmentorno, "");
  EXPECT_EQ(state._cnivelactual, "A");
  // The default period is the whole of the year passed in, here 2018, and doesn't depend on the
  // clock.
  EXPECT_EQ(s._vmfechaini, dbf::Date::from_ymd(2018, 1, 1));
  EXPECT_EQ(s._vmfechafin, dbf::Date::from_ymd(2018, 12, 31));
  EXPECT_EQ(s._vmgrupoetareo, "901");
  EXPECT_EQ(s._vmgrupoetareoN[0], "ETAPAS DE VIDA");
  // Just the first name is filled in; the remaining ones must be empty.
  for (size_t i = 1; i < s._vmgrupoetareoN.size(); ++i) EXPECT_EQ(s._vmgrupoetareoN[i], "");
  EXPECT_EQ(s._vmtipoestablecimiento, "0");
  EXPECT_EQ(s._vmservicio, "000000");
  EXPECT_EQ(s._vmambitoeess, "0");
  EXPECT_EQ(s._vmgrupoprofesional, "00");
  EXPECT_EQ(s._vmpersonal, "00000000000");
  EXPECT_FALSE(s._vmgrupomedicos);
  EXPECT_EQ(s._vmfinanciador, "00");
  EXPECT_EQ(s._vmgrupoetnico, "00");
  EXPECT_EQ(s._vmetnia, "00");
  EXPECT_EQ(s._vmpathvokdat, "C:\\VOK\\VOKV4\\VOKDAT\\");
  EXPECT_EQ(state.form_lanzador, "F");
  EXPECT_EQ(log, (CallLog{"p_AmbitoEESS1", "p_Ambito1", "p_Servicio1", "p_Periodo1", "p_Edad1",
                          "p_GrupoProfesional2", "p_Financiador1", "p_GrupoEtnico2"}));
}

// The level is a number, so the text "4" is not accepted and falls back to 1. The scope "15;LIMA"
// goes with it, since it belongs to the rejected level, while service and period are kept.
TEST(InicializaTest, LevelSavedAsTextPutsTheScopeBackToAll) {
  Start start(
      "_vmnivel text \"4\"\n"
      "_vmentorno text \"15;LIMA\"\n"
      "_vmservicio text \"301201\"\n"
      "_vmfechaini date 2016-03-01\n"
      "_vmfechafin date 2016-03-31\n");
  const Settings& s = start.state.settings;
  EXPECT_EQ(s._vmnivel, 1);
  EXPECT_EQ(s._vmentorno, "");
  EXPECT_EQ(s._vmservicio, "301201");
  EXPECT_EQ(s._vmfechaini, dbf::Date::from_ymd(2016, 3, 1));
  EXPECT_EQ(s._vmfechafin, dbf::Date::from_ymd(2016, 3, 31));
}

// A saved sector is not restored even though it is well formed: "2" becomes "0" before the first
// show runs.
TEST(InicializaTest, SavedSectorStartsAsAll) {
  Start start("_vmambitoeess text \"2\"\n");
  EXPECT_EQ(start.state.settings._vmambitoeess, "0");
  EXPECT_EQ(start.log.front(), "p_AmbitoEESS1");
}

// Staff and ethnic choices each come in kinds that exclude one another. A staff member together
// with a group is one valid choice, but doctors-only combined with either of them clears all
// three, and an ethnic group saved with an ethnicity clears both.
TEST(InicializaTest, StaffAndEthnicChoicesAreRestoredByTheirKind) {
  struct Case {
    std::string mem;
    std::string staff_show, ethnic_show;
    // What the start leaves: group, staff, doctors only, ethnic group, ethnicity.
    std::string group, staff;
    bool doctors;
    std::string ethnic_group, ethnicity;
  };
  const std::string doctors = "_vmgrupomedicos logical true\n";
  const std::string group = "_vmgrupoprofesional text \"05\"\n";
  const std::string staff = "_vmpersonal text \"12345678901\"\n";
  const std::string ethnic_group = "_vmgrupoetnico text \"03\"\n";
  const std::string ethnicity = "_vmetnia text \"0301\"\n";
  // The first case writes the staff member before the group, so the order of lines in the file
  // must not matter. In the fifth, doctors with group "05" leaves "00", no doctors flag and
  // p_GrupoProfesional2, the show for no choice.
  const Case cases[] = {
      {staff + group, "p_Personal1", "p_GrupoEtnico2", "05", "12345678901", false, "00", "00"},
      {group, "p_GrupoProfesional1", "p_GrupoEtnico2", "05", "00000000000", false, "00", "00"},
      {doctors, "p_GrupoMedicos", "p_GrupoEtnico2", "00", "00000000000", true, "00", "00"},
      {doctors + staff, "p_GrupoProfesional2", "p_GrupoEtnico2", "00", "00000000000", false, "00", "00"},
      {doctors + group, "p_GrupoProfesional2", "p_GrupoEtnico2", "00", "00000000000", false, "00", "00"},
      {ethnic_group, "p_GrupoProfesional2", "p_GrupoEtnico1", "00", "00000000000", false, "03", "00"},
      {ethnicity, "p_GrupoProfesional2", "p_Etnia1", "00", "00000000000", false, "00", "0301"},
      {ethnic_group + ethnicity, "p_GrupoProfesional2", "p_GrupoEtnico2", "00", "00000000000", false, "00", "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mem);
    Start start(c.mem);
    const Settings& s = start.state.settings;
    // Fatal, because positions 5 and 7 are read next: the staff show is the sixth call and the
    // ethnic one the eighth.
    ASSERT_EQ(start.log.size(), 8u);
    EXPECT_EQ(start.log[5], c.staff_show);
    EXPECT_EQ(start.log[7], c.ethnic_show);
    EXPECT_EQ(s._vmgrupoprofesional, c.group);
    EXPECT_EQ(s._vmpersonal, c.staff);
    EXPECT_EQ(s._vmgrupomedicos, c.doctors);
    EXPECT_EQ(s._vmgrupoetnico, c.ethnic_group);
    EXPECT_EQ(s._vmetnia, c.ethnicity);
  }
}

}  // namespace
}  // namespace vok::talvero
