// The results window on Qt, offscreen: it shows the model's states, its controls call the
// handlers, the administrator key works through its one-second wait, and one window at a
// time opens beside principal.

#include "quilmaro/desktop/cobertura_window.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "platform/ui/application_window.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_user_interface.h"
#include "platform/ui/table_grid.h"
#include "quilmaro/desktop/detalles_window.h"
#include "quilmaro/desktop/qt_frontend.h"
#include "quilmaro/desktop/save_dialog.h"
#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// Each test starts with DISA 34 accepted and a menu built, but with no results window open. The
// helpers look controls up by object name, so renaming one in the window breaks the tests that ask
// for it.
class CoberturaWindowTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    accept_disa_34();
    // The two establishments lie in different Reds, 01 and 02, so a test that cuts by Red can tell
    // which row was kept.
    write_result("Generales.dbf", {"000006208|34|34|01|01|1", "000007000|34|34|02|01|1"}, {"T_error001"});
    // The administrator tests need this setting, so it is written before a window is opened.
    file_bytes::write(root() / "ajustes.txt", "clave_administrador = 138\n");
    frontend.build_menu();
  }
  // What "OK" leaves for the window: DISA 34 accepted, the DISA mode, the menu entry available.
  void accept_disa_34() {
    // These values are also set again between the cases of the key test, where a successful switch
    // leaves niveladmin at 99.
    State& s = session.state;
    s.niveladmin = 1;
    s.banderadisa = true;
    s.banderatekar = false;
    s.flagcobertura = false;
    s.principal.ComboDisa = "34";
  }
  // The reference holds until close_window. A test that reopens the window must ask the frontend
  // for the new one.
  CoberturaWindow& open_window() {
    frontend.open_cobertura();
    CoberturaWindow* w = frontend.cobertura();
    EXPECT_NE(w, nullptr);
    return *w;
  }
  void close_window() {
    frontend.cobertura()->close();
    // Closing only schedules the window for deletion. No event loop runs between the steps of a
    // test, so the pending deletion is carried out here; without it the old window would still
    // exist when the next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <typename W>
  W* control(const char* name) {
    // The lookup needs both the name and a fitting type. A wrong name is reported together with
    // the name asked for.
    W* w = frontend.cobertura()->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The names Option1 and Option2 are used in more than one group, so the search starts from the
  // group's frame and not from the window.
  QRadioButton* option(const char* group, int n) {
    return control<QFrame>(group)->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n));
  }
  // isVisibleTo asks whether the control would show if its window did, so the answer doesn't
  // depend on the state of the window itself.
  bool shown(const char* name) { return control<QWidget>(name)->isVisibleTo(frontend.cobertura()); }
  // Setting the index alone doesn't emit activated, which Qt keeps for a choice by the user. It is
  // emitted by hand so that the handler runs as it would after a click.
  void choose(const char* combo, int index) {
    QComboBox* c = control<QComboBox>(combo);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
  }
  QStringList items(const char* combo) {
    QStringList out;
    QComboBox* c = control<QComboBox>(combo);
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }

  // The order of these two members matters: the frontend is built with the window, so the window
  // must be constructed first and destroyed last.
  ui::ApplicationWindow window{principal_frame_options()};
  QtFrontend frontend{window, session};
};

// A confirmed DISA hides the DISA group and leaves one way in: the Red group is enabled, and
// Microred and establishment stay locked until a level above them is chosen.
TEST_F(CoberturaWindowTest, OpensInTheDisaModeBelowTheConfirmedDisa) {
  CoberturaWindow& w = open_window();
  EXPECT_TRUE(w.isVisible() && w.isWindow());
  EXPECT_FALSE(w.isModal());
  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint) && flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(w.windowTitle(), "Reporte de cobertura - LIMA CIUDAD");
  EXPECT_EQ(control<QLabel>("lblTitulo")->text(), "LIMA CIUDAD");

  EXPECT_FALSE(shown("GrupoDiresa"));
  EXPECT_TRUE(shown("GrupoRed") && shown("GrupoMicrored") && shown("GrupoEESS"));
  EXPECT_TRUE(control<QFrame>("GrupoRed")->isEnabled());
  EXPECT_FALSE(control<QFrame>("GrupoMicrored")->isEnabled() || control<QFrame>("GrupoEESS")->isEnabled());
  for (const char* group : {"GrupoRed", "GrupoMicrored", "GrupoEESS"})
    EXPECT_FALSE(option(group, 1)->isChecked() || option(group, 2)->isChecked()) << group;
  EXPECT_EQ(option("GrupoRed", 2)->text(), "Red particular");
  EXPECT_EQ(control<QComboBox>("CmbDisa")->currentText(), "LIMA CIUDAD");
  // A combo stays locked until the "particular" option of its level is chosen, CmbDisa too,
  // although it already shows the confirmed DISA.
  for (const char* combo : {"CmbDisa", "CmbRed", "CmbMicred", "CmbEstab"})
    EXPECT_FALSE(control<QComboBox>(combo)->isEnabled()) << combo;
  EXPECT_TRUE(items("CmbRed").isEmpty());

  // Each period list starts with its separator line; nothing is chosen.
  EXPECT_EQ(items("ComboAnioCobertura"), (QStringList{"", "2017", "2018", "2019", "2020"}));
  // The separator line is item 0 and the twelve months follow, so an index equals its month number
  // and 9 is Setiembre. In the year list index 3 is 2019 for the same reason.
  EXPECT_EQ(items("ComboMesCobertura").size(), 13);
  EXPECT_EQ(items("ComboMesCobertura").at(9), "Setiembre");
  EXPECT_EQ(control<QComboBox>("ComboAnioCobertura")->currentIndex(), -1);
  EXPECT_EQ(control<QComboBox>("ComboMesCobertura")->currentIndex(), -1);
  EXPECT_EQ(control<QPushButton>("btnConfirmar")->text(), "Ejecutar");
  EXPECT_TRUE(control<QPushButton>("btnConfirmar")->isEnabled());
  EXPECT_FALSE(shown("btnReporte"));
  EXPECT_FALSE(shown("lblGrid"));
}

// The path runs from the option to the Red list, from the chosen Red to the session, and from
// there into the cut table that "Ejecutar" writes.
TEST_F(CoberturaWindowTest, TheControlsCallTheHandlersAndEjecutarCutsTheChosenRed) {
  open_window();
  option("GrupoRed", 2)->click();
  EXPECT_EQ(session.state.indred, 2);
  EXPECT_TRUE(option("GrupoRed", 2)->isChecked());
  EXPECT_TRUE(control<QComboBox>("CmbRed")->isEnabled());
  EXPECT_EQ(items("CmbRed"), (QStringList{"RED LIMA", "RED RIMAC"}));
  // Index 1 is RED RIMAC, whose code is 02. The choice also opens the next level below.
  choose("CmbRed", 1);
  EXPECT_EQ(session.state.valred, "02");
  EXPECT_TRUE(control<QFrame>("GrupoMicrored")->isEnabled());

  choose("ComboAnioCobertura", 3);
  choose("ComboMesCobertura", 9);
  EXPECT_EQ(frontend.cobertura()->model().controls().ComboAnioCobertura, "2019");
  EXPECT_EQ(frontend.cobertura()->model().controls().ComboMesCobertura, 9);
  QTest::mouseClick(control<QPushButton>("btnConfirmar"), Qt::LeftButton);

  // Of the two establishments written in SetUp only this one lies in Red 02. The other, in Red 01,
  // is cut.
  EXPECT_EQ(column(informes() / "Generales.dbf", "cod_2000"), std::vector<std::string>{"000007000"});
  // After a run the period can't be changed in this window, though the lists go on showing it.
  for (const char* locked : {"ComboAnioCobertura", "ComboMesCobertura", "btnConfirmar"})
    EXPECT_FALSE(control<QWidget>(locked)->isEnabled()) << locked;
  EXPECT_EQ(control<QComboBox>("ComboMesCobertura")->currentText(), "Setiembre");
  EXPECT_TRUE(shown("lblGrid"));
  EXPECT_EQ(control<QLabel>("lblGrid")->text(), "Tabla de resultados bloqueada(Solo lectura)");
}

TEST_F(CoberturaWindowTest, APeriodNotEvaluatedIsToldAndEmptiesBothLists) {
  open_window();
  choose("ComboAnioCobertura", 3);
  // Index 10 is October, a period without results here.
  choose("ComboMesCobertura", 10);
  QTest::mouseClick(control<QPushButton>("btnConfirmar"), Qt::LeftButton);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Período de Evaluación de Calidad incorrecto. Proceda a verificar.");
  // The lists go back to -1, no choice at all, and not to the separator at index 0. The button
  // stays enabled so that another period can be tried.
  EXPECT_EQ(control<QComboBox>("ComboAnioCobertura")->currentIndex(), -1);
  EXPECT_EQ(control<QComboBox>("ComboMesCobertura")->currentIndex(), -1);
  EXPECT_TRUE(control<QPushButton>("btnConfirmar")->isEnabled());
}

// The last key of a wait decides: the further key when one comes within the second, else
// the key that started it. A further key is the test's and reaches no control.
TEST_F(CoberturaWindowTest, TheAdministratorKeyIsTestedAfterItsWait) {
  // An empty further stands for a wait that nobody interrupts.
  struct Case {
    const char* name;
    Qt::Key first;
    Qt::KeyboardModifiers first_modifiers;
    std::optional<Qt::Key> further;  // sent to ComboAnioCobertura; none: the wait runs out
    Qt::KeyboardModifiers further_modifiers;
    bool switched;
  };
  const Case cases[] = {
      {"Ctrl+F12 alone", Qt::Key_F12, Qt::ControlModifier, std::nullopt, Qt::NoModifier, true},
      {"F12 alone", Qt::Key_F12, Qt::NoModifier, std::nullopt, Qt::NoModifier, false},
      {"a key, then Ctrl+F12", Qt::Key_A, Qt::NoModifier, Qt::Key_F12, Qt::ControlModifier, true},
      {"Ctrl+F12, then a key", Qt::Key_F12, Qt::ControlModifier, Qt::Key_2, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    // A case that switched leaves the session in administrator mode, and the next one has to start
    // from level 1 again.
    accept_disa_34();
    ui.messages.clear();
    CoberturaWindow& w = open_window();
    QTest::keyClick(control<QPushButton>("btnConfirmar"), c.first, c.first_modifiers);
    ASSERT_TRUE(w.key_wait()->isActive()) << c.name;
    // The wait is set to one second, but the test never sits it out; it ends the wait itself
    // below.
    EXPECT_EQ(w.key_wait()->interval(), 1000);
    EXPECT_TRUE(ui.messages.empty()) << c.name;  // nothing is tested before the wait ends
    if (c.further) {
      QTest::keyClick(control<QComboBox>("ComboAnioCobertura"), *c.further, c.further_modifiers);
      // A further key ends the wait at once and is itself the key tested. That is why Ctrl+F12
      // followed by 2 doesn't switch, while A followed by Ctrl+F12 does.
      EXPECT_FALSE(w.key_wait()->isActive()) << c.name;
      // The listed years begin with 2, so a key that reached the combo could select one of them.
      // An index still at -1 shows that it was held back.
      EXPECT_EQ(control<QComboBox>("ComboAnioCobertura")->currentIndex(), -1) << c.name;
    } else {
      // timeout is a private signal of QTimer and can't be emitted from outside, so it is invoked
      // by name. The direct connection makes its handlers run before the call returns.
      ASSERT_TRUE(QMetaObject::invokeMethod(w.key_wait(), "timeout", Qt::DirectConnection));
    }
    // Level 99 is the administrator's. Without a switch the level stays at 1, no message is shown
    // and the DISA group stays hidden.
    EXPECT_EQ(session.state.niveladmin, c.switched ? 99 : 1) << c.name;
    EXPECT_EQ(ui.messages.size(), c.switched ? 1u : 0u) << c.name;
    EXPECT_EQ(shown("GrupoDiresa"), c.switched) << c.name;
    close_window();
  }
}

// The administrator starts one level higher than a confirmed DISA: the DISA group opens with
// nothing chosen, and the Red group is locked until a DISA is picked.
TEST_F(CoberturaWindowTest, TheSwitchShowsTheAdministratorMode) {
  CoberturaWindow& w = open_window();
  QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
  ASSERT_TRUE(QMetaObject::invokeMethod(w.key_wait(), "timeout", Qt::DirectConnection));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Has activado el modo administrador - TEKAR");
  EXPECT_EQ(w.windowTitle(), "Reporte de cobertura - Administrador : TEKAR");
  EXPECT_EQ(control<QLabel>("lblTitulo")->text(), "Control de Calidad - TEKAR");
  EXPECT_TRUE(shown("GrupoDiresa") && control<QFrame>("GrupoDiresa")->isEnabled());
  EXPECT_FALSE(option("GrupoDiresa", 1)->isChecked() || option("GrupoDiresa", 2)->isChecked());
  EXPECT_EQ(items("CmbDisa"), (QStringList{"CALLAO", "LIMA CIUDAD"}));
  EXPECT_EQ(control<QComboBox>("CmbDisa")->currentIndex(), -1);
  EXPECT_FALSE(control<QFrame>("GrupoRed")->isEnabled());

  // "DIRESA particular" and a DISA picked: its Reds come into the Red list.
  option("GrupoDiresa", 2)->click();
  ASSERT_TRUE(control<QComboBox>("CmbDisa")->isEnabled());
  // Index 0 is CALLAO, code 07. Its Reds replace those of DISA 34 that the window was opened with.
  choose("CmbDisa", 0);
  EXPECT_EQ(session.state.valdisa, "07");
  EXPECT_EQ(items("CmbRed"), (QStringList{"RED CALLAO"}));
  EXPECT_TRUE(control<QFrame>("GrupoRed")->isEnabled());

  // Reopened: the administrator mode again, with "Todas las DIRESA" chosen.
  close_window();
  // The mode lives in the session and not in the window, so it outlasts closing. Only the starting
  // choice differs: the first option is now checked.
  open_window();
  EXPECT_EQ(frontend.cobertura()->windowTitle(), "Reporte de cobertura - Administrador : TEKAR");
  EXPECT_TRUE(option("GrupoDiresa", 1)->isChecked());
}

// The frontend keeps track of its open window. The menu entry makes one only when there is none,
// and otherwise restores the one it has.
TEST_F(CoberturaWindowTest, TheMenuEntryOpensOneWindowAndASecondChoiceBringsItForward) {
  QAction* entry = frontend.menu()->resultados();
  // The entry takes its enabled state from the session here. Triggering a disabled action does
  // nothing, so the state is asserted before the entry is used.
  frontend.menu()->show_state();
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  // A QPointer turns null when its object is deleted, which lets the test see later that closing
  // really destroyed the window.
  QPointer<CoberturaWindow> first = frontend.cobertura();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parentWidget(), &window);
  // Minimizing it first gives the second choice something to undo.
  first->setWindowState(Qt::WindowMinimized);

  entry->trigger();
  EXPECT_EQ(frontend.cobertura(), first.data());
  EXPECT_FALSE(first->isMinimized());
  EXPECT_TRUE(first->isVisible());
  // The count is taken among the direct children of principal, so a second window left hidden
  // there would be noticed too.
  EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("cobertura"), Qt::FindDirectChildrenOnly).size(), 1);

  // Closing empties the codes and lets the window go; the entry then opens a new one.
  file_bytes::write(diagnosticos() / "lista.dbf", "x");
  close_window();
  EXPECT_FALSE(first);
  EXPECT_TRUE(session.state.valdisa.empty());
  EXPECT_FALSE(fs::exists(diagnosticos() / "lista.dbf"));
  entry->trigger();
  EXPECT_NE(frontend.cobertura(), nullptr);
}

// Each scope option shows its whole text, and no option, group or combo covers another.
TEST_F(CoberturaWindowTest, TheScopeControlsLeaveEachOtherRoom) {
  CoberturaWindow& w = open_window();
  const QFrame* container = control<QFrame>("ContEvaluacion");
  std::vector<QRect> placed;  // the groups and combos, in the container's coordinates
  for (const auto& [group, combo] : {std::pair{"GrupoDiresa", "CmbDisa"}, std::pair{"GrupoRed", "CmbRed"},
                                     std::pair{"GrupoMicrored", "CmbMicred"}, std::pair{"GrupoEESS", "CmbEstab"}}) {
    const QFrame* g = control<QFrame>(group);
    const QRadioButton* first = option(group, 1);
    const QRadioButton* second = option(group, 2);
    for (const QRadioButton* o : {first, second}) {
      // The size hint is the width the option needs for its whole text, so a narrower one would be
      // cut off.
      EXPECT_GE(o->width(), o->sizeHint().width()) << o->text().toStdString();
      EXPECT_TRUE(g->rect().contains(o->geometry())) << o->text().toStdString();
    }
    EXPECT_FALSE(first->geometry().intersects(second->geometry())) << group;
    // Geometry is given in the coordinates of the parent, and groups and combos share one parent.
    // That is what makes the rectangles comparable below.
    placed.push_back(g->geometry());
    placed.push_back(control<QComboBox>(combo)->geometry());
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_TRUE(container->rect().contains(placed[i])) << i;
    // Starting at i + 1 takes each pair once and never compares a rectangle with itself. Eight
    // rectangles make 28 pairs.
    for (size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " " << j;
  }
  EXPECT_TRUE(w.rect().contains(container->geometry()));
}

// A box that a command of the results window shows once its save dialog has closed belongs
// to the results window: until the window system gives the activation back no window is
// active, and principal must not come in front.
TEST_F(CoberturaWindowTest, ABoxAfterTheSaveDialogBelongsToTheResultsWindow) {
  // Principal has to be on screen, since it is the other window that could wrongly become the
  // parent of the box.
  window.show();
  ui::QtUserInterface user(&window);
  CoberturaWindow& w = open_window();
  w.activateWindow();
  // The results window must really be active before the dialog opens, and activation comes from
  // the window system with a delay.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const SaveDialog dialog = qt_save_dialog(&w, session.drives);
  // The dialog blocks in an event loop of its own. The timer is queued beforehand and fires inside
  // that loop; placed after the call it would never get to close the dialog.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  ASSERT_EQ(dialog("Guardar Archivo:", "DBF", ""), std::nullopt);
  QWidget* parent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The parent is noted before the click, because the click ends the box.
    parent = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  user.message("El archivo Excel se ha creado con exito!  Ruta: C:\\tabla_DNI.dbf", "Exportación a Excel",
               ui::Icon::Information, ui::Buttons::Ok);
  // The interface object was built with principal as its window, yet the box must belong to the
  // window that was active before the dialog.
  EXPECT_EQ(parent, &w);
}

// This adds a filled Generales and the steps up to a filtered grid. The window must be open before
// report_the_month, and a table must be shown before filter_on.
class CoberturaBrowserTest : public CoberturaWindowTest {
 protected:
  // Ejecutar for Setiembre2019 at the whole DISA.
  void report_the_month() {
    choose("ComboAnioCobertura", 3);
    choose("ComboMesCobertura", 9);
    QTest::mouseClick(control<QPushButton>("btnConfirmar"), Qt::LeftButton);
  }
  // "Más", the error at `row` of the list, "Filtrar".
  void filter_on(int row) {
    // Clicking "Más" blocks until the modal window closes, so what happens inside it is queued
    // first. An assertion that fails in there leaves the lambda only, not the test.
    QTimer::singleShot(0, [row] {
      auto* d = dynamic_cast<DetallesWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      // List1 gives a const reference meant for reading, and the cast lets the test choose a row
      // as a user would.
      const_cast<QTableWidget&>(d->List1()).setCurrentCell(row, 0);
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnFiltrar")), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>("btnMas"), Qt::LeftButton);
  }
  // Generales of the record's 40 fields, the 15 shown after them and its flags: one row with
  // flag 002, one with 005.
  static void write_generales(const fs::path& path);
};

void CoberturaBrowserTest::write_generales(const fs::path& path) {
  std::vector<std::string> extra = {"codif C1", "cod_servsa C6", "plaza C11", "disa N2", "cod_disa C2",
                                    "cod_red C2", "cod_mic C2"};
  // With these five, the two after them and sw, fifteen fields follow the record's own 40. Those
  // 55 are the columns the grid shows; the flags and modified come after them and stay hidden.
  for (int i = 0; i < 5; ++i) extra.push_back("estab" + std::to_string(i) + " C4");
  extra.insert(extra.end(), {"cat_estab C4", "ambito C1"});
  extra.push_back("sw N1");
  // The number is padded to three digits, so flag 5 is t_error005, the name the rows below use.
  for (int i = 1; i <= 100; ++i) extra.push_back(fmt::format("t_error{:03} N1", i));
  extra.push_back("modified N1");
  const std::string key = "cod_2000=000006208 cod_disa=34 cod_red=01 ano=2019 mes=9 nom_lote=001 num_pag=1 ";
  write_rows(path, extra,
                          {key + "num_reg=1 fichafam=UNO t_error002=1", key + "num_reg=2 fichafam=DOS t_error005=1"});
}

// This follows one table through its whole life in the grid: shown read-only and coloured by its
// flags, unlocked, edited, stored, and emptied by a new category.
TEST_F(CoberturaBrowserTest, TheBrowserShowsTheChosenTableColouredAndCorregirUnlocksAllButTheKey) {
  write_generales(month() / "Generales.dbf");
  open_window();
  EXPECT_FALSE(shown("Grid1"));
  choose("ComboAnioCobertura", 3);
  choose("ComboMesCobertura", 9);
  QTest::mouseClick(control<QPushButton>("btnConfirmar"), Qt::LeftButton);
  ASSERT_TRUE(shown("Grid1") && shown("ComboCategoria"));
  EXPECT_FALSE(control<QComboBox>("ComboTablas")->isEnabled());
  EXPECT_EQ(items("ComboCategoria").front(), "1 Errores generales");
  choose("ComboCategoria", 0);
  ASSERT_EQ(items("ComboTablas"), QStringList{"Generales"});
  choose("ComboTablas", 0);

  auto* grid = control<ui::TableGrid>("Grid1");
  // The reference is used up to the end of the test, after unlocking and emptying too, so the grid
  // has to keep the same model object and refill it.
  const QAbstractItemModel& m = *grid->model();
  ASSERT_EQ(m.rowCount(), 2);
  int visible = 0;
  for (int c = 0; c < m.columnCount(); ++c) visible += grid->isColumnHidden(c) ? 0 : 1;
  // The 40 fields of the record and the 15 after them.
  EXPECT_EQ(visible, 55);
  // Columns are found through the field index of the table, so the test doesn't depend on counting
  // them.
  const auto column_of = [&](const char* name) { return static_cast<int>(grid->grid_model().table().field(name).index); };
  const auto colour = [&](int row, const char* name) {
    return m.data(m.index(row, column_of(name)), Qt::BackgroundRole).value<QColor>();
  };
  // Flag 002 of the first row colours ano and mes, each in its own colour. Flag 005 of the second
  // colours cod_dpto. A field that no raised flag concerns stays white, even if it is coloured in
  // another row.
  EXPECT_EQ(colour(0, "ano"), QColor(110, 10, 0));
  EXPECT_EQ(colour(0, "mes"), QColor(110, 110, 0));
  EXPECT_EQ(colour(0, "diagnost1"), QColor(255, 255, 255));
  EXPECT_EQ(colour(1, "cod_dpto"), QColor(110, 0, 110));
  EXPECT_EQ(colour(1, "ano"), QColor(255, 255, 255));
  EXPECT_TRUE(shown("btnMas"));
  EXPECT_FALSE(shown("Exp_excel") || shown("Exp_todos") || shown("btnExpGeneral"));
  // rfind with position 0 can match only at the start, so this tests how the text begins.
  EXPECT_EQ(control<QPlainTextEdit>("Edit1")->toPlainText().toStdString().rfind("Errores generales:", 0), 0u);

  // Read-only until "Corregir"; then every column but the key's.
  EXPECT_FALSE(m.flags(m.index(0, column_of("fichafam"))) & Qt::ItemIsEditable);
  EXPECT_FALSE(control<QPushButton>("btnGuardar")->isEnabled());
  QTest::mouseClick(control<QPushButton>("btnCorregir"), Qt::LeftButton);
  EXPECT_EQ(control<QLabel>("lblGrid")->text(), "Tabla de resultados desbloqueada(Modo Lectura-Escritura)");
  EXPECT_TRUE(control<QPushButton>("btnGuardar")->isEnabled());
  EXPECT_TRUE(m.flags(m.index(0, column_of("fichafam"))) & Qt::ItemIsEditable);
  // These six fields identify the record and stay locked while the others are open.
  for (const char* key : {"cod_2000", "ano", "mes", "nom_lote", "num_pag", "num_reg"})
    EXPECT_FALSE(m.flags(m.index(0, column_of(key))) & Qt::ItemIsEditable) << key;

  // An edit is stored in the copy, with its edit mark, when the grid leaves its row; Edit1
  // lists the messages of the current row.
  grid->setCurrentIndex(m.index(0, column_of("fichafam")));
  // Edit1 follows the current row, which here carries flag 002.
  EXPECT_EQ(control<QPlainTextEdit>("Edit1")->toPlainText().toStdString(), "* Fecha ingresada no es coherente.\n");
  ASSERT_TRUE(grid->model()->setData(m.index(0, column_of("fichafam")), "nuevo"));
  // The edit is still in the grid alone and the file keeps the old value. It is the move to
  // another row that writes it.
  EXPECT_EQ(column(informes() / "Generales.dbf", "fichafam"), (std::vector<std::string>{"UNO", "DOS"}));
  grid->setCurrentIndex(m.index(1, column_of("fichafam")));
  // The text typed in lower case is stored in capitals, and the grid then shows it that way too.
  EXPECT_EQ(column(informes() / "Generales.dbf", "fichafam"), (std::vector<std::string>{"NUEVO", "DOS"}));
  // Only the edited row gets its mark; the other keeps the blank it was written with.
  EXPECT_EQ(column(informes() / "Generales.dbf", "modified"), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(m.data(m.index(0, column_of("fichafam"))).toString(), "NUEVO");
  EXPECT_EQ(control<QPlainTextEdit>("Edit1")->toPlainText().toStdString(),
            "* Codigo de ubigeo ingresado no figura en tabla TABDIST.\n");

  // A category choice empties the grid.
  choose("ComboCategoria", 1);
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.columnCount(), 0);
  EXPECT_FALSE(control<QPushButton>("btnCorregir")->isEnabled());
}

// The modal window is opened twice, first to be closed without a choice and then to filter, so the
// test shows that looking at the list alone leaves the grid as it was.
TEST_F(CoberturaBrowserTest, MasListsTheErrorsAndFiltrarShowsTheRowsOfTheChosenOne) {
  write_generales(month() / "Generales.dbf");
  open_window();
  choose("ComboAnioCobertura", 3);
  choose("ComboMesCobertura", 9);
  QTest::mouseClick(control<QPushButton>("btnConfirmar"), Qt::LeftButton);
  choose("ComboCategoria", 0);
  choose("ComboTablas", 0);
  QStringList listed;
  QString caption;
  // The modal window is looked at, then closed by its close box: nothing changes.
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<DetallesWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    caption = d->windowTitle();
    // The list must be read inside the timer, since the window is gone once the click below
    // returns.
    for (int r = 0; r < d->List1().rowCount(); ++r) listed << d->List1().item(r, 0)->text();
    d->reject();
  });
  QTest::mouseClick(control<QPushButton>("btnMas"), Qt::LeftButton);
  EXPECT_EQ(caption, "Detalles de Errores Generales");
  // Only errors that occur in the table are listed, so the two rows with flags 002 and 005 give
  // two entries.
  EXPECT_EQ(listed, (QStringList{"2", "5"}));
  EXPECT_FALSE(shown("btnExpGeneral"));
  EXPECT_EQ(control<ui::TableGrid>("Grid1")->model()->rowCount(), 2);

  // The second error chosen, then "Filtrar".
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<DetallesWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    auto& list = const_cast<QTableWidget&>(d->List1());
    // Row 1 of the list is error 5. The row of the list and the number of the error aren't the
    // same thing.
    list.setCurrentCell(1, 0);
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnFiltrar")), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>("btnMas"), Qt::LeftButton);
  auto* grid = control<ui::TableGrid>("Grid1");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  const int fichafam = static_cast<int>(grid->grid_model().table().field("fichafam").index);
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, fichafam)).toString(), "DOS");
  // The label takes the message of the chosen error in place of the lock text.
  EXPECT_EQ(control<QLabel>("lblGrid")->text(), " Codigo de ubigeo ingresado no figura en tabla TABDIST.");
  EXPECT_TRUE(shown("btnExpGeneral") && shown("btnMas"));
  const int dpto = static_cast<int>(grid->grid_model().table().field("cod_dpto").index);
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, dpto), Qt::BackgroundRole).value<QColor>(), QColor(110, 0, 110));
  // Column 55 is the first flag, right after the visible 55 at indexes 0 to 54. Filtering must not
  // bring it out.
  EXPECT_TRUE(grid->isColumnHidden(55));
}

// After "Filtrar" the grid stands on the first filtered row and Edit1 tells that row's
// messages, not those of the row the unfiltered grid stood on.
TEST_F(CoberturaBrowserTest, AfterFiltrarEdit1TellsTheFilteredGridsCurrentRow) {
  write_generales(month() / "Generales.dbf");
  open_window();
  report_the_month();
  choose("ComboCategoria", 0);
  choose("ComboTablas", 0);
  auto* grid = control<ui::TableGrid>("Grid1");
  // This puts the message of the first record into Edit1, so that a text left over after filtering
  // can be told from the right one.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  EXPECT_EQ(control<QPlainTextEdit>("Edit1")->toPlainText().toStdString(), "* Fecha ingresada no es coherente.\n");
  filter_on(1);  // error 5, of the second row only
  ASSERT_EQ(grid->model()->rowCount(), 1);
  // The row number is 0 before and after, though it now belongs to the other record. Edit1
  // therefore can't rely on a changed row number to know that it must be refreshed.
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(control<QPlainTextEdit>("Edit1")->toPlainText().toStdString(),
            "* Codigo de ubigeo ingresado no figura en tabla TABDIST.\n");
}

// The three export buttons through a save dialog the test answers: "Exportar Tabla" the shown
// table, "Exportar" the filtered rows, and "Exportar Todos", which closes the window once
// answered Yes and leaves the grid on its table when answered No.
TEST_F(CoberturaBrowserTest, TheExportButtonsWriteTheirFilesAndExportarTodosClosesTheWindow) {
  write_generales(month() / "Generales.dbf");
  write_rows(month() / "DNI.dbf",
             {"cod_servsa C6", "plaza C11", "disa N2", "cod_disa C2", "cod_red C2", "cod_mic C2", "cat_estab C4",
              "ambito C1", "sw N1", "num N4", "modulo N1"},
             {"cod_2000=000006208 cod_disa=34 ano=2019 mes=9 num_reg=7 modulo=1"});
  // The session holds the export folder in Windows form and the next line the same folder as a
  // host path. The dialog and the messages use the first, the file checks the second.
  session.state.rutaexportados = session.state.rutamatriz + "Exportados\\Setiembre2019\\";
  const fs::path exportados = root() / "Exportados/Setiembre2019";
  fs::create_directories(exportados);
  CoberturaWindow& w = open_window();
  std::vector<std::string> asked;
  std::optional<std::string> answer;
  // The lambda holds answer by reference, so setting the variable decides what the next dialog
  // returns. Left empty, it stands for Cancel.
  w.set_save_dialog([&](std::string_view prompt, std::string_view type, std::string_view proposed) {
    asked.push_back(fmt::format("{}|{}|{}", prompt, type, proposed));
    return answer;
  });
  report_the_month();
  choose("ComboCategoria", 1);
  ASSERT_EQ(items("ComboTablas").at(1), "DNI");
  choose("ComboTablas", 1);
  // The boxes shown so far are dropped, so the counts below cover the exports alone.
  ui.messages.clear();

  // Cancelled: nothing written, no box.
  QTest::mouseClick(control<QPushButton>("Exp_excel"), Qt::LeftButton);
  // The proposed name is made of the export folder, "tabla_" and the name of the table.
  ASSERT_EQ(asked, std::vector<std::string>{"Guardar Archivo:|DBF|C:\\vok_\\Exportados\\Setiembre2019\\tabla_DNI.dbf"});
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(fs::is_empty(exportados));

  const fs::path chosen = dir / "elegido.dbf";
  answer = chosen.string();
  QTest::mouseClick(control<QPushButton>("Exp_excel"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(chosen));
  // The first byte 3 marks a plain dBase III table without a memo file.
  EXPECT_EQ(file_bytes::read(chosen).front(), '\x03');
  // DNI and the filtered Generales both come out with 48 fields, although they were written with
  // 11 and 116 fields beyond those of the record. An export doesn't copy the table's layout as it
  // stands.
  EXPECT_EQ(field_names(chosen).size(), 48u);
  EXPECT_EQ(column(chosen, "num_reg"), std::vector<std::string>{"7"});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "El archivo Excel se ha creado con exito!  Ruta: " + chosen.string());

  // "Exportar" of the filtered view: its rows only, and the window stays open.
  choose("ComboCategoria", 0);
  choose("ComboTablas", 0);
  filter_on(1);
  ASSERT_TRUE(shown("btnExpGeneral") && control<QPushButton>("btnExpGeneral")->isEnabled());
  asked.clear();
  // The answer has no extension, and the file must still be written as filtrado.dbf.
  answer = "C:\\vok_\\Exportados\\Setiembre2019\\filtrado";
  QTest::mouseClick(control<QPushButton>("btnExpGeneral"), Qt::LeftButton);
  // For the filtered rows no file name is proposed, unlike for a whole table.
  EXPECT_EQ(asked, std::vector<std::string>{"Guardar Archivo:|DBF|"});
  EXPECT_EQ(column(exportados / "filtrado.dbf", "fichafam"), std::vector<std::string>{"DOS"});
  EXPECT_EQ(field_names(exportados / "filtrado.dbf").size(), 48u);
  EXPECT_TRUE(w.isVisible());

  // "Exportar Todos" answered No: nothing exported, the grid back on its table.
  choose("ComboCategoria", 1);
  choose("ComboTablas", 1);
  // The answer must be queued before the click, because the question is asked while the click is
  // being handled.
  ui.answers.push_back(ui::Answer::No);
  QTest::mouseClick(control<QPushButton>("Exp_todos"), Qt::LeftButton);
  EXPECT_FALSE(fs::exists(exportados / "tabla_DNI.dbf"));
  EXPECT_EQ(control<ui::TableGrid>("Grid1")->model()->rowCount(), 1);
  EXPECT_TRUE(w.isVisible());

  // Answered Yes: every copy with rows exported, then the window closes.
  ui.messages.clear();
  QTest::mouseClick(control<QPushButton>("Exp_todos"), Qt::LeftButton);
  EXPECT_EQ(column(exportados / "tabla_DNI.dbf", "num_reg"), std::vector<std::string>{"7"});
  // Both tables are exported although the grid shows only DNI, and Generales comes with its two
  // rows, untouched by the earlier filter.
  EXPECT_EQ(column(exportados / "tabla_Generales.dbf", "fichafam"), (std::vector<std::string>{"UNO", "DOS"}));
  ASSERT_EQ(ui.messages.size(), 2u);
  // The box gives the folder twice, in the Windows form and as the path on this machine.
  EXPECT_EQ(ui.messages[1].text,
            "Los archivos se han exportado con exito!   Ruta: C:\\vok_\\Exportados\\Setiembre2019\\ (" + exportados.string() +
                ")   Esta ventana se cerrará.");
  // The window is closed by its own command, so its deletion is only pending here and is carried
  // out before the frontend is asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frontend.cobertura(), nullptr);
}

// The Qt save dialog: its caption and filter, the proposed file on its drive, confirmation
// before an existing file is replaced, and the file chosen given back in Windows form.
TEST_F(CoberturaWindowTest, TheSaveDialogProposesTheFileAndGivesTheChoiceInWindowsForm) {
  const fs::path exportados = root() / "Exportados/Setiembre2019";
  fs::create_directories(exportados);
  EXPECT_EQ(save_filter("DBF"), "DBF (*.dbf)");
  QWidget parent;
  const SaveDialog dialog = qt_save_dialog(&parent, session.drives);
  QString caption, suffix, selected;
  QStringList filters;
  bool confirms = false;
  // The lambda runs inside the dialog's own event loop and copies what it sees into the variables
  // above, because the dialog no longer exists when the expectations are tested.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    caption = d->windowTitle();
    filters = d->nameFilters();
    suffix = d->defaultSuffix();
    // Two facts are joined here: the dialog saves instead of opening, and the option that would
    // suppress the overwrite question is off.
    confirms = d->acceptMode() == QFileDialog::AcceptSave && !d->testOption(QFileDialog::DontConfirmOverwrite);
    selected = d->selectedFiles().value(0);
    // nuevo.dbf doesn't exist yet, so accepting it raises no overwrite question that would wait
    // for an answer.
    d->selectFile(ui::path_to_qstring(exportados / "nuevo.dbf"));
    // accept is protected in QFileDialog, so it is invoked by name as a slot.
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  const std::optional<std::string> chosen =
      dialog("Guardar Archivo:", "DBF", "C:\\vok_\\Exportados\\Setiembre2019\\tabla_DNI.dbf");
  EXPECT_EQ(caption, "Guardar Archivo:");
  EXPECT_EQ(filters, QStringList{"DBF (*.dbf)"});
  EXPECT_EQ(suffix, "dbf");
  EXPECT_TRUE(confirms);
  EXPECT_EQ(selected, ui::path_to_qstring(exportados / "tabla_DNI.dbf"));
  EXPECT_EQ(chosen, "C:\\vok_\\Exportados\\Setiembre2019\\nuevo.dbf");

  // A dialog that is closed gives no value, which callers can tell from an empty file name.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(dialog("Guardar Archivo:", "DBF", ""), std::nullopt);
}

}  // namespace
}  // namespace vok::quilmaro::testing
