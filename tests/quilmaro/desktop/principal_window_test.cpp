// principal on Qt: its controls show the session's state and call the window's events.

#include "quilmaro/desktop/principal_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "tests/quilmaro/desktop/desktop_fixture.h"

namespace vok::quilmaro::testing {
namespace {

// Each test opens the window on Qt over a folder prepared in SetUp, acts on the real widgets by
// object name, and then reads back three things: the widgets, session.state and what the base
// fixture recorded (ui.messages, oks).
class PrincipalWindowTest : public DesktopTest {
 protected:
  void SetUp() override {
    open_on_qt();
    // September 2019 is the one month this fixture writes, so choosing it passes Confirmar while
    // October 2019 is reported as missing.
    fixtures::write_month(base(), 2019, 9, {fixtures::rec("fichafam=HC1")}, {fixtures::page("num_pag=1")});
  }
  template <typename W>
  W* control(const char* name) {
    W* w = frontend.principal()->findChild<W*>(QString::fromLatin1(name));
    // ASSERT_NE needs a void function, so a wrong name or widget type is only recorded here, with
    // the name looked for, and the null pointer still goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void choose(const char* combo, int index) {
    QComboBox* c = control<QComboBox>(combo);
    c->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand to reach the window's handler.
    Q_EMIT c->activated(index);
  }
  void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

  // Enabled and shown states of the two groups, as the user sees them.
  struct Look {
    // The order matters: look() and the expected values in the tests fill these flags by position.
    bool periodo, anio, confirmar, localizacion, disa_shown, ok_shown;
    bool operator==(const Look&) const = default;
  };
  Look look() {
    // isEnabled also answers false when an ancestor is disabled, and isVisibleTo tells whether a
    // control would show with its window, even if the window itself is not on screen.
    return {control<QFrame>("contPeriodo")->isEnabled(), control<QComboBox>("ComboAnio")->isEnabled(),
            control<QPushButton>("btnPeriodo")->isEnabled(), control<QFrame>("contLocalizacion")->isEnabled(),
            control<QComboBox>("ComboDisa")->isVisibleTo(frontend.principal()),
            control<QPushButton>("btnLocalizacion")->isVisibleTo(frontend.principal())};
  }
};

TEST_F(PrincipalWindowTest, ShowsTheListsAndTheFolderAndWaitsForAPeriod) {
  EXPECT_EQ(control<QLineEdit>("txtRutaBase")->text(), QString::fromUtf8("C:\\VOK\\VOKV4\\VOKDAT\\"));
  EXPECT_TRUE(control<QLineEdit>("txtRutaBase")->isReadOnly());
  QComboBox* anio = control<QComboBox>("ComboAnio");
  ASSERT_EQ(anio->count(), 4);
  EXPECT_EQ(anio->itemText(0), "2017");
  EXPECT_EQ(anio->itemText(3), "2020");
  // Index -1 is Qt's value for nothing selected: the list is filled but no year is proposed.
  EXPECT_EQ(anio->currentIndex(), -1);
  QComboBox* mes = control<QComboBox>("ComboMes");
  ASSERT_EQ(mes->count(), 12);
  EXPECT_EQ(mes->itemText(8), "Setiembre");
  QComboBox* disa = control<QComboBox>("ComboDisa");
  ASSERT_EQ(disa->count(), 2);  // by cod_disa: CALLAO (07) before LIMA CIUDAD (34)
  EXPECT_EQ(disa->itemText(0), "CALLAO");
  EXPECT_EQ(disa->itemData(1).toString(), "34");
  EXPECT_EQ(disa->currentIndex(), -1);
  EXPECT_EQ(look(), (Look{true, true, true, false, false, false}));
}

TEST_F(PrincipalWindowTest, ConfirmarOpensTheDisaGroupAndOkRunsTheCheck) {
  // Indexes count from 0 in lists starting at 2017 and January, so 2 is 2019 and 8 is Setiembre,
  // which gives the name voka0919.
  choose("ComboAnio", 2);
  choose("ComboMes", 8);
  EXPECT_EQ(session.state.valormes, "Setiembre");
  click("btnPeriodo");
  EXPECT_EQ(session.state.nombrevoka, "voka0919");
  EXPECT_EQ(look(), (Look{false, false, false, true, true, true}));

  choose("ComboDisa", 1);
  EXPECT_EQ(session.state.valordisa, "34");
  // The focus comes to the DISA group from another control: the choice is cleared.
  Q_EMIT qApp->focusChanged(control<QPushButton>("cmdRuta"), control<QComboBox>("ComboDisa"));
  // Sending focusChanged directly spares the test from needing an active window with real keyboard
  // focus.
  EXPECT_EQ(control<QComboBox>("ComboDisa")->currentIndex(), -1);
  click("btnLocalizacion");
  // The check runs although the list was emptied just before.
  EXPECT_EQ(oks, 1);
}

TEST_F(PrincipalWindowTest, AMissingMonthIsToldAndClearsBothLists) {
  // Index 9 is October, so the name in the message ends in 1019, month 10 and year 19.
  choose("ComboAnio", 2);
  choose("ComboMes", 9);
  click("btnPeriodo");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "No existe el archivo vok11019 - Proceda a verificar. Gracias");
  EXPECT_EQ(control<QComboBox>("ComboAnio")->currentIndex(), -1);
  EXPECT_EQ(control<QComboBox>("ComboMes")->currentIndex(), -1);
  EXPECT_EQ(look(), (Look{true, true, true, false, false, false}));
}

TEST_F(PrincipalWindowTest, ChangingTheYearClearsTheMonthShown) {
  // The month has to be set first, or there would be nothing for the change of year to clear.
  choose("ComboMes", 8);
  choose("ComboAnio", 1);
  EXPECT_EQ(control<QComboBox>("ComboMes")->currentIndex(), -1);
}

}  // namespace
}  // namespace vok::quilmaro::testing
