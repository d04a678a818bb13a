// The results window's model driven through its handlers, as the controls call them.

#include <gtest/gtest.h>

#include "quilmaro/results/cobertura.h"
#include "quilmaro/shell/ajustes.h"
#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;
using L = ScopeLevel;

// Records the window's caption whenever a message box shows.
class CaptionUi final : public fixtures::RecordingUi {
 public:
  // The caption is taken before the base records the message, so captions[i] is what the window
  // showed during messages[i]. This pairing needs window to be set before the first message.
  ui::Answer message(std::string_view text, std::string_view title, ui::Icon icon, ui::Buttons buttons) override {
    if (window) captions.push_back((*window)->controls().Caption);
    return RecordingUi::message(text, title, icon, buttons);
  }
  // It points at the fixture's unique_ptr and not at the window, so it follows a window that is
  // replaced. While it is null no caption is recorded.
  std::unique_ptr<Cobertura>* window = nullptr;
  std::vector<std::string> captions;
};

// The fixture has an accepted DISA, one result table and a settings file. A test opens a window,
// picks a scope through option_chosen and entry_chosen, runs the period with ejecutar, and reads
// which rows reached the reports folder.
class CoberturaTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    disa_accepted();
    // Both rows belong to DISA 34, but the first is of Red 01 and the second of Red 02, so the
    // scope chosen shows in which establishment is copied.
    write_result("Generales.dbf", {"000006208|34|34|01|01|1", "000007000|34|34|02|01|1"}, {"T_error001"});
    file_bytes::write(root() / "ajustes.txt", "# installation\nclave_administrador = 138\n");
  }
  Cobertura& open_window() {
    // The new window is built before the assignment destroys the old one. References taken from an
    // earlier open_window, or from its controls, are invalid after this.
    window = std::make_unique<Cobertura>(session);
    return *window;
  }
  // The same three calls as the window's controls make, in the order a user needs. The defaults
  // name the month that has results.
  void ejecutar(std::string anio = "2019", int mes = 9) {
    window->ComboAnioCobertura_changed(anio);
    window->ComboMesCobertura_changed(mes);
    window->btnConfirmar();
  }
  std::unique_ptr<Cobertura> window;
};

TEST_F(CoberturaTest, DisaModeOpensBelowTheConfirmedDisaAndCutsEveryRowWithoutAScope) {
  const Cobertura& w = open_window();
  const CoberturaControls& c = w.controls();
  EXPECT_EQ(c.Caption, "Reporte de cobertura - LIMA CIUDAD");
  EXPECT_EQ(c.lblTitulo, "LIMA CIUDAD");
  EXPECT_FALSE(c.GrupoDiresa.shown);
  EXPECT_TRUE(c.GrupoRed.shown && c.GrupoRed.enabled);
  // Only the Red group is open at first; each lower level waits for a choice above it.
  EXPECT_FALSE(c.GrupoMicrored.enabled || c.GrupoEESS.enabled || c.CmbRed.enabled || c.CmbDisa.enabled);
  EXPECT_EQ(session.state.valdisa, "34");
  const BrowserControls& b = w.browser().controls();
  EXPECT_FALSE(b.shown || b.btnCorregir.enabled || b.btnGuardar.enabled);
  // No option was picked, so the scope stays at the whole DISA and both rows pass.
  ejecutar();
  EXPECT_EQ(ui.statuses.front(), "Evaluando a nivel de DIRESA/DISA ... ");
  EXPECT_EQ(column(informes() / "Generales.dbf", "cod_2000"), (std::vector<std::string>{"000006208", "000007000"}));
  EXPECT_FALSE(c.period_enabled);
  EXPECT_TRUE(b.shown);
  // The table list waits for a category.
  EXPECT_FALSE(b.ComboTablas_enabled);
  EXPECT_EQ(b.lblGrid, "Tabla de resultados bloqueada(Solo lectura)");
}

TEST_F(CoberturaTest, TheScopeControlsFollowTheirHandlers) {
  Cobertura& w = open_window();
  const State& s = session.state;
  // "Red particular" without a Red: case 1200 over the whole DISA.
  ASSERT_TRUE(w.option_chosen(L::Red, 2));
  EXPECT_TRUE(w.controls().CmbRed.enabled);
  EXPECT_EQ(w.controls().CmbRed.items, (std::vector<ScopeEntry>{{"RED LIMA", "01"}, {"RED RIMAC", "02"}}));
  EXPECT_FALSE(w.option_chosen(L::Microred, 1));  // disabled until a Red is picked
  // A Red, a Microred and an establishment, then another Red: the levels below start again.
  ASSERT_TRUE(w.entry_chosen(L::Red, "01"));
  // Each level is opened by the entry picked in the level above, so these calls cannot change
  // places.
  ASSERT_TRUE(w.option_chosen(L::Microred, 2));
  ASSERT_TRUE(w.entry_chosen(L::Microred, "01"));
  ASSERT_TRUE(w.option_chosen(L::Establishment, 2));
  // Only the establishments of Microred 01 in Red 01 are offered.
  EXPECT_EQ(w.controls().CmbEstab.items,
            (std::vector<ScopeEntry>{{"PS LIMA", "000006208"}, {"PS LIMA 2", "000006209"}}));
  ASSERT_TRUE(w.entry_chosen(L::Establishment, "000006209"));
  EXPECT_EQ(s.indestab, 2);
  // A code that is not in the current list is refused.
  EXPECT_FALSE(w.entry_chosen(L::Establishment, "000000101"));  // not in the list
  ASSERT_TRUE(w.entry_chosen(L::Red, "02"));
  // Red keeps option 2 with the new code, while the options below return to 0 and their codes to
  // empty. A Microred or establishment of the old Red would otherwise still narrow the cut.
  EXPECT_EQ(std::tuple(s.indred, s.indmicrored, s.indestab, s.valred, s.valmicred, s.valestab),
            std::tuple(2, 0, 0, std::string("02"), std::string(), std::string()));
  EXPECT_FALSE(w.controls().GrupoEESS.enabled);
  ejecutar();
  EXPECT_EQ(ui.statuses.front(), "Evaluando a nivel de la red ... ");
  // Red 02 holds only the second row of the fixture's table.
  EXPECT_EQ(column(informes() / "Generales.dbf", "cod_2000"), std::vector<std::string>{"000007000"});
  // "Todas las redes" leaves the Microred group only its first option.
  Cobertura& again = open_window();
  ASSERT_TRUE(again.option_chosen(L::Red, 1));
  // A particular Microred makes no sense without a particular Red, so option 2 is refused and
  // option 1 accepted.
  EXPECT_FALSE(again.option_chosen(L::Microred, 2));
  EXPECT_TRUE(again.option_chosen(L::Microred, 1));
  EXPECT_FALSE(again.option_chosen(L::Establishment, 2));
}

TEST_F(CoberturaTest, ThePeriodIsCheckedBeforeTheStep) {
  CaptionUi recording;
  Session own(recording, drives_for(dir));
  // The second session works on the same folder with the recording UI. It needs a copy of the
  // state because the accepted DISA is kept there.
  own.state = session.state;
  window = std::make_unique<Cobertura>(own);
  recording.window = &window;
  // No year or month: both combos emptied, no step.
  ejecutar("2019", 0);
  // Month 0 counts as none chosen, and the year, although given, is emptied with it.
  EXPECT_EQ(window->controls().ComboAnioCobertura, "");
  EXPECT_TRUE(recording.messages.empty());
  // A period without its result folder.
  ejecutar("2019", 10);
  // No result folder was made for October 2019, so the period is refused and stays open for
  // another choice.
  ASSERT_EQ(recording.messages.size(), 1u);
  EXPECT_EQ(recording.messages[0].text, "Período de Evaluación de Calidad incorrecto. Proceda a verificar.");
  EXPECT_EQ(recording.messages[0].title, "Error en Ingreso del Período");
  EXPECT_EQ(recording.messages[0].icon, ui::Icon::Stop);
  EXPECT_EQ(window->controls().ComboMesCobertura, 0);
  EXPECT_TRUE(window->controls().period_enabled);
  // A folder whose run broke off is accepted; the caption carries the processing mark
  // until "Proceso completado" is closed.
  fs::create_directories(root() / "Tablas Calidad/Agosto2019");
  // The folder exists but is empty, and that is enough for the period to be accepted.
  ejecutar("2019", 8);
  ASSERT_EQ(recording.messages.size(), 2u);
  EXPECT_EQ(recording.messages[1].text, "Proceso completado");
  // Index 1 belongs to the second message, since the first was the refused period.
  EXPECT_EQ(recording.captions[1], "Reporte de cobertura - LIMA CIUDAD  (PROCESANDO...)");
  EXPECT_EQ(window->controls().Caption, "Reporte de cobertura - LIMA CIUDAD");
  EXPECT_FALSE(window->controls().period_enabled);
  ejecutar();  // disabled: nothing runs
  EXPECT_EQ(recording.messages.size(), 2u);
  EXPECT_TRUE(fs::exists(diagnosticos() / "lista.dbf"));
  window->close();
  // Closing the window removes lista.dbf but leaves listado.dbf.
  EXPECT_FALSE(fs::exists(diagnosticos() / "lista.dbf"));
  EXPECT_TRUE(fs::exists(diagnosticos() / "listado.dbf"));
}

TEST_F(CoberturaTest, TheConfiguredKeySwitchesToTheAdministratorModeUntilTheNextOk) {
  Cobertura& w = open_window();
  // Any code but the configured 138 leaves the mode as it is.
  w.key_pressed(134);  // another key
  EXPECT_TRUE(ui.messages.empty());
  w.key_pressed(138);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Has activado el modo administrador - TEKAR");
  EXPECT_EQ(ui.messages[0].title, "Modo Administrador - TEKAR");
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
  EXPECT_EQ(w.controls().lblTitulo, "Control de Calidad - TEKAR");
  EXPECT_EQ(w.controls().Caption, "Reporte de cobertura - Administrador : TEKAR");
  EXPECT_EQ(session.state.niveladmin, 99);
  EXPECT_TRUE(session.state.banderatekar);
  // The two modes exclude each other: switching on one flag switches off the other.
  EXPECT_FALSE(session.state.banderadisa);
  // The list follows the DISA codes, 07 before 34.
  EXPECT_EQ(w.controls().CmbDisa.items, (std::vector<ScopeEntry>{{"CALLAO", "07"}, {"LIMA CIUDAD", "34"}}));
  // No DISA option: no case, nothing copied.
  ejecutar();
  // In this mode the DISA level has to be chosen too, and without it no copy is made at all.
  EXPECT_TRUE(report_files().empty());

  // Reopened from the menu: the administrator mode with "Todas las DIRESA", first options only.
  Cobertura& again = open_window();
  // The mode lives in the session, so a new window opens in it without the key being pressed
  // again.
  EXPECT_EQ(again.controls().Caption, "Reporte de cobertura - Administrador : TEKAR");
  EXPECT_EQ(session.state.inddisa, 1);
  ASSERT_TRUE(again.option_chosen(L::Disa, 1));
  // With all the DIRESA chosen, each lower level accepts only its option for all units.
  EXPECT_FALSE(again.option_chosen(L::Red, 2));
  ASSERT_TRUE(again.option_chosen(L::Red, 1));
  ASSERT_TRUE(again.option_chosen(L::Microred, 1));
  ASSERT_TRUE(again.option_chosen(L::Establishment, 1));
  EXPECT_FALSE(again.option_chosen(L::Establishment, 2));
  // The earlier runs left statuses behind, and front() below has to be the first one of this run.
  ui.statuses.clear();
  ejecutar();
  EXPECT_EQ(ui.statuses.front(), "Evaluando todos los EESS ... ");
  // Another DISA than the evaluated one: empty copies.
  Cobertura& other = open_window();
  ASSERT_TRUE(other.option_chosen(L::Disa, 2));
  ASSERT_TRUE(other.entry_chosen(L::Disa, "07"));
  EXPECT_EQ(other.controls().CmbRed.items, (std::vector<ScopeEntry>{{"RED CALLAO", "01"}}));
  ejecutar();
  // The table is still written, with its fields and no rows, because all the evaluated data
  // belongs to DISA 34.
  EXPECT_EQ(column(informes() / "Generales.dbf", "cod_2000"), std::vector<std::string>{});
}

TEST_F(CoberturaTest, WithoutAConfiguredKeyNoKeySwitches) {
  // An empty file, a key without a value and a value that is not a number all mean that no key is
  // configured.
  for (const char* settings : {"", "clave_administrador =\n", "clave_administrador = F12\n"}) {
    file_bytes::write(root() / "ajustes.txt", settings);
    Cobertura& w = open_window();
    // The range takes in 0 and negative codes, so a setting that cannot be read may not end up as
    // a number that some key matches.
    for (int key = -10; key < 300; ++key) w.key_pressed(key);
    EXPECT_TRUE(ui.messages.empty()) << settings;
  }
  fs::remove(root() / "ajustes.txt");
  // A missing file gives the same answer as a missing value, and no exception.
  EXPECT_EQ(admin_key_code(session), std::nullopt);
}

}  // namespace
}  // namespace vok::quilmaro::testing
