// The login and age-range dialogs offscreen: their look, their buttons and Esc.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "talvero/desktop/age_range_dialog.h"
#include "talvero/desktop/login_dialog.h"
#include "talvero/filters/login_check.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

// Checks two dialogs through their named widgets, key presses and results. The login half writes a
// one-user table, opens it in work area 2 and builds the dialog over that session, so a test can
// follow what each way out does to the open tables and to _pathraiz. The age-range half gives the
// dialog a recording interface and reads back the text it returns. Tests that look at the focus
// must first show and activate the dialog.
struct LoginFixture {
  LoginFixture() {
    write_indexed(folder.datos() / "usuarios.dbf",
                  {dbf::FieldDef::character("usr_logi", 12), dbf::FieldDef::character("usr_pass", 12)}, {"ANA|CLAVE1"},
                  "usr_logi");
    folder.session.areas.open(2, folder.datos() / "usuarios.dbf", "usr");
  }
  QLineEdit* box(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }
  // Focus is checked later, and a window has to be active for that to be dependable. ASSERT here
  // leaves just this helper, so the calling test goes on after a failure.
  void show() {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }
  // The boxes are cleared first because a refused login leaves the dialog open and the next case
  // types into it again.
  void type(const char* user, const char* password) {
    box("txtUserName")->clear();
    box("txtPassword")->clear();
    QTest::keyClicks(box("txtUserName"), QString::fromUtf8(user));
    QTest::keyClicks(box("txtPassword"), QString::fromUtf8(password));
  }

  ProgramFolder folder;
  QWidget main_window;
  // Declared after the folder and the main window, so it is destroyed before both. It is also
  // built before the constructor body opens the user table.
  std::unique_ptr<LoginDialog> dialog = std::make_unique<LoginDialog>(folder.session, &main_window);
};

TEST(LoginDialog, StandsAloneWithCapitalBoxesAndAHiddenPassword) {
  LoginFixture f;
  f.show();
  EXPECT_TRUE(f.dialog->isModal());
  EXPECT_TRUE(f.dialog->windowFlags() & Qt::FramelessWindowHint);
  // Showing the login moves the main window to the dialog's corner and shrinks it to nothing.
  EXPECT_EQ(f.main_window.pos(), f.dialog->frameGeometry().topLeft());
  EXPECT_TRUE(f.main_window.size().isEmpty());
  EXPECT_EQ(f.box("txtPassword")->echoMode(), QLineEdit::Password);
  f.type("ana maria lopez", "clave1");
  // The typed name has 15 characters and is cut to 12, the width of usr_logi.
  EXPECT_EQ(f.box("txtUserName")->text(), "ANA MARIA LO");
  EXPECT_EQ(f.box("txtPassword")->text(), "CLAVE1");
  EXPECT_EQ(f.button("cmdAceptar")->text(), "Aceptar");
  EXPECT_EQ(f.button("cmdCancelar")->text(), "Cancelar");
}

TEST(LoginDialog, ARefusalStaysOpenWithTheFocusOnTheUserName) {
  LoginFixture f;
  f.show();
  // One case has a known user with a wrong password, the other an unknown user with a password
  // that exists. Both must give the same message, so the refusal doesn't tell which part was
  // wrong.
  const struct {
    const char* user;
    const char* password;
  } cases[] = {{"ana", "otra"}, {"nadie", "clave1"}};
  for (const auto& c : cases) {
    f.type(c.user, c.password);
    f.button("cmdAceptar")->click();
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->focusWidget(), f.box("txtUserName"));
  }
  // Both passes use one dialog, so its statuses add up to two.
  EXPECT_EQ(f.folder.ui.statuses, std::vector<std::string>(2, std::string(kLoginRefused)));
  EXPECT_TRUE(f.folder.session.areas.area(2).is_open());
}

TEST(LoginDialog, SmallLettersAreTypedInCapitalsAndASuccessClosesEveryTable) {
  LoginFixture f;
  f.show();
  f.type("ana", "clave1");
  f.button("cmdAceptar")->click();
  EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
  // Success closes the tables but keeps _pathraiz, which a cancel empties.
  EXPECT_FALSE(f.folder.session.areas.area(2).is_open());
  EXPECT_FALSE(f.folder.session.state._pathraiz.empty());
}

TEST(LoginDialog, CancelarAndEscapeEmptyTheProgramFolder) {
  for (const bool escape : {false, true}) {
    LoginFixture f;
    f.show();
    if (escape)
      QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    else
      f.button("cmdCancelar")->click();
    EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(f.folder.session.state._pathraiz.empty());
  }
}

TEST(LoginDialog, AMissingUserTableClosesTheDialogWithoutCancelling) {
  LoginFixture f;
  // The area is closed before the file is removed, so accepting finds neither an open table nor a
  // file to open.
  f.folder.session.areas.close_all();
  std::filesystem::remove(f.folder.datos() / "usuarios.dbf");
  f.show();
  f.dialog->aceptar();
  // The result is the same as for a cancel; what sets the two apart is that _pathraiz keeps its
  // value.
  EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(f.folder.session.state._pathraiz.empty());
}

// Bounds of 0 and 0 ask for the dialog's own defaults, shown as 1D and 99A. The interface is
// declared before the dialog that receives it.
struct AgeRangeFixture {
  explicit AgeRangeFixture(int ini = 0, int fin = 0) : dialog(std::make_unique<AgeRangeDialog>(ui, ini, fin)) {}
  QLineEdit* box(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  QComboBox* list(const char* name) { return dialog->findChild<QComboBox*>(name); }
  QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }
  std::string shown() {
    return (box("txtEdadIni")->text() + list("cboTipoIni")->currentText() + " " + box("txtEdadFin")->text() +
            list("cboTipoFin")->currentText())
        .toStdString();
  }

  fixtures::RecordingUi ui;
  std::unique_ptr<AgeRangeDialog> dialog;
};

TEST(AgeRangeDialog, OpensFromTheBoundsAndAcceptsAtOnce) {
  AgeRangeFixture f;
  EXPECT_EQ(f.dialog->windowTitle(), "Seleccionar Rango Edad");
  EXPECT_TRUE(f.dialog->isModal());
  ASSERT_EQ(f.list("cboTipoIni")->count(), 3);
  EXPECT_EQ(f.list("cboTipoIni")->itemText(0) + f.list("cboTipoIni")->itemText(1) +
                f.list("cboTipoIni")->itemText(2),
            "AMD");
  EXPECT_EQ(f.shown(), "1D 99A");
  f.button("cmdAceptar")->click();
  EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
  // Each bound is its encoded age, padded to three places: 1 day is 1, and 99 years is 100 + 99 =
  // 199.
  EXPECT_EQ(f.dialog->creturn(), "  1;199");

  // 55 is 50 + 5, so 5 months; 130 is 100 + 30, so 30 years.
  AgeRangeFixture g(55, 130);
  EXPECT_EQ(g.shown(), "5M 30A");
}

TEST(AgeRangeDialog, ARefusalWaitsForTheUserAndFocusesTheBound) {
  AgeRangeFixture f;
  f.dialog->show();
  f.dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.dialog.get()));
  // Twelve months is out of range for its unit, while the untouched lower bound stays valid, so
  // the focus must go to the upper box.
  f.box("txtEdadFin")->setText("12");
  f.list("cboTipoFin")->setCurrentText("M");
  f.button("cmdAceptar")->click();
  EXPECT_TRUE(f.dialog->isVisible());
  EXPECT_EQ(f.dialog->focusWidget(), f.box("txtEdadFin"));
  EXPECT_EQ(f.ui.statuses, std::vector<std::string>{std::string(kAgeOutOfUnit)});
  EXPECT_EQ(f.ui.waits.size(), 1u);
  // A refused range leaves no text behind, the same as a cancel.
  EXPECT_TRUE(f.dialog->creturn().empty());
}

TEST(AgeRangeDialog, EscapeReturnsTheEmptyText) {
  AgeRangeFixture f;
  f.dialog->show();
  QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(f.dialog->creturn().empty());
}

}  // namespace
}  // namespace vok::talvero::testing
