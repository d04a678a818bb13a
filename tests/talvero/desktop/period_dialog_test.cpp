// The period dialog offscreen: its look, the year field, refusals in the status window,
// "Aceptar", "Cancelar" and Esc.

#include "talvero/desktop/period_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/caption_room.h"
#include "platform/ui/qt_user_interface.h"
#include "tests/support/recording_ui.h"

namespace vok::talvero {
namespace {

// Drives the period dialog through its own widgets over plain settings and, except in the status
// text test, a recording user interface, so a test can compare what is shown with what is stored.
// The fixture fills the settings first and then builds the dialog, which may already complete them
// in its constructor. A test then sets fields directly or by key presses, leaves by a button or a
// key, and checks the dialog result, the settings and the messages. The current year is passed in
// as a constant, so the outcome does not depend on the clock.
constexpr int kThisYear = 2024;

struct DialogFixture {
  explicit DialogFixture(dbf::Date from = dbf::Date::from_ymd(2018, 3, 15),
                         dbf::Date to = dbf::Date::from_ymd(2018, 4, 20)) {
    // Both dates must be set before the dialog is built, because the constructor reads them and
    // replaces a period that has no start date.
    settings._vmfechaini = from;
    settings._vmfechafin = to;
    dialog = std::make_unique<PeriodDialog>(settings, user, kThisYear);
  }
  QLineEdit* edit(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }
  // Replaces the text without key events or a change of focus, so the work done on leaving a field
  // does not run; tests that need it go through type_year.
  void type(const char* name, const QString& text) { edit(name)->setText(text); }
  // Shows the dialog active and types `year` afresh into the focused year field.
  void type_year(const char* year) {
    dialog->show();
    dialog->activateWindow();
    // Focus and key presses depend on an active window, and activation arrives through the event
    // loop, hence the wait before setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit* field = edit("txtAnno");
    field->setFocus();
    // The field takes four characters and already holds a year, so without clearing it there would
    // be no room for the new digits.
    field->clear();
    QTest::keyClicks(field, year);
  }

  // The dialog keeps working on settings and user after construction, so both are declared before
  // it and are destroyed after it.
  Settings settings;
  fixtures::RecordingUi user;
  std::unique_ptr<PeriodDialog> dialog;
};

TEST(PeriodDialog, ShowsTheSettingsModalOnTopWithoutMinimiseOrMaximise) {
  DialogFixture f;
  f.dialog->show();
  EXPECT_EQ(f.dialog->windowTitle(), "Seleccionar Periodo");
  EXPECT_TRUE(f.dialog->isModal());
  EXPECT_TRUE(f.dialog->windowFlags() & Qt::WindowStaysOnTopHint);
  // The mask is nonzero if either flag is set, so this one check requires both buttons to be
  // absent.
  EXPECT_FALSE(f.dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  QStringList labels;
  for (const QLabel* label : f.dialog->findChildren<QLabel*>()) labels << label->text();
  // findChildren gives the labels in the order of the widget tree, so the comparison fixes their
  // order and number as well as their texts.
  EXPECT_EQ(labels, (QStringList{QString::fromUtf8("Año/Periodo:"), "De:", "A:"}));
  EXPECT_EQ(f.edit("txtAnno")->text(), "2018");
  EXPECT_EQ(f.edit("txtAnno")->maxLength(), 4);
  EXPECT_EQ(f.edit("txtFechaIni")->text(), "15-03-2018");
  EXPECT_EQ(f.edit("txtFechaFin")->text(), "20-04-2018");
  EXPECT_EQ(f.button("cmdAceptar")->text(), "Aceptar");
  EXPECT_EQ(f.button("cmdCancelar")->text(), "Cancelar");
}

// Tab and Enter both leave the field; a short year is padded with zeros.
TEST(PeriodDialog, LeavingTheYearFieldMovesBothDates) {
  // Day and month are kept and only the year is replaced. "18" becomes 0018, not 2018: the padding
  // is literal and no century is added.
  const struct {
    const char* typed;
    Qt::Key leave;
    const char* from;
    const char* to;
  } cases[] = {
      {"2017", Qt::Key_Tab, "15-03-2017", "20-04-2017"},
      {"18", Qt::Key_Return, "15-03-0018", "20-04-0018"},
  };
  for (const auto& c : cases) {
    DialogFixture f;
    f.type_year(c.typed);
    QTest::keyClick(f.edit("txtAnno"), c.leave);
    EXPECT_EQ(f.edit("txtFechaIni")->text(), c.from) << c.typed;
    EXPECT_EQ(f.edit("txtFechaFin")->text(), c.to) << c.typed;
    // Whichever key was used, the focus ends on the start date, the next field.
    EXPECT_EQ(f.dialog->focusWidget(), f.edit("txtFechaIni")) << c.typed;
    EXPECT_EQ(f.settings._vmfechaini, dbf::Date::from_ymd(2018, 3, 15));  // stored only by "Aceptar"
  }
}

// The whole period from the keyboard: Enter goes from field to field and, on "Aceptar",
// presses it.
TEST(PeriodDialog, EnterThroughTheFieldsThenOnAceptarTakesThePeriod) {
  DialogFixture f;
  f.type_year("2017");
  // The three presses go year to start date, start date to end date, end date to "Aceptar". The
  // focused widget is looked up on each pass because the previous press has moved it.
  for (int field = 0; field < 3; ++field) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), f.button("cmdAceptar"));
  // The keypad key has its own code, Key_Enter, apart from Key_Return, so this covers the other of
  // the two.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
  EXPECT_EQ(f.settings._vmfechaini, dbf::Date::from_ymd(2017, 3, 15));
  EXPECT_EQ(f.settings._vmfechafin, dbf::Date::from_ymd(2017, 4, 20));
}

TEST(PeriodDialog, ARefusalGoesToTheStatusWindowAndFocusesItsField) {
  // Each case spoils one field and leaves the others valid: 2025 is one above kThisYear, 2018 has
  // no 29 February, and 14-03-2018 is one day before the fixture's start date.
  const struct {
    const char* field;
    QString text;
    const char* message;
    const char* focus;
  } cases[] = {
      {"txtAnno", "2025", "El año no puede ser superior al año actual", "txtAnno"},
      {"txtFechaIni", "29-02-2018", "El casillero de Fecha Inicial, es obligatorio", "txtFechaIni"},
      {"txtFechaFin", "14-03-2018", "La Fecha Final no puede ser menor a la Fecha Inicial", "txtFechaFin"},
  };
  for (const auto& c : cases) {
    DialogFixture f;
    f.dialog->show();
    f.type(c.field, c.text);
    // click() moves no focus, so the entry is checked by the button itself and not by leaving the
    // field.
    f.button("cmdAceptar")->click();
    // Comparing the whole list also requires that one refusal gives one message, with no second
    // one for another field.
    EXPECT_EQ(f.user.statuses, std::vector<std::string>{c.message});
    EXPECT_TRUE(f.user.waits.empty()) << c.message;
    EXPECT_EQ(f.dialog->focusWidget(), f.edit(c.focus)) << c.message;
    EXPECT_TRUE(f.dialog->isVisible()) << c.message;
    EXPECT_EQ(f.edit(c.field)->text(), c.text);  // the entry stays
    EXPECT_EQ(f.settings._vmfechaini, dbf::Date::from_ymd(2018, 3, 15));
  }
}

TEST(PeriodDialog, AceptarStoresThePeriodAndClosesWithOk) {
  DialogFixture f;
  f.dialog->show();
  // Only the start date is changed, so the end date checked below must come through as it was
  // loaded.
  f.type("txtFechaIni", "01-01-2018");
  f.button("cmdAceptar")->click();
  EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(f.dialog->isVisible());
  EXPECT_EQ(f.settings._vmfechaini, dbf::Date::from_ymd(2018, 1, 1));
  EXPECT_EQ(f.settings._vmfechafin, dbf::Date::from_ymd(2018, 4, 20));
  EXPECT_TRUE(f.user.statuses.empty());
}

// On screen: a refusal shows in the status window, and once the user has put it right
// and the period is taken, nothing stays there; the caption is not cut.
TEST(PeriodDialog, ARefusalPutRightLeavesNoStatusTextAndTheCaptionIsWhole) {
  // Installed on the application before the dialog is made, so that it is in force when the dialog
  // is shown and its width is measured.
  ui::keep_captions_whole(*QCoreApplication::instance());
  QWidget main_window;
  main_window.show();
  // Here the real interface is used, because the test is about text that stays or goes in the
  // status window, while the recording one keeps a list of messages.
  ui::QtUserInterface user(&main_window);
  Settings settings;
  settings._vmfechaini = dbf::Date::from_ymd(2018, 3, 15);
  settings._vmfechafin = dbf::Date::from_ymd(2018, 4, 20);
  PeriodDialog dialog(settings, user, kThisYear, &main_window);
  dialog.show();
  QFont bold = dialog.font();
  bold.setBold(true);
  // The lower bound is the caption measured in a bold copy of the dialog's font, plus the room set
  // aside for the rest of the title bar.
  EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance("Seleccionar Periodo") + ui::kTitleBarRoom);

  auto* year = dialog.findChild<QLineEdit*>("txtAnno");
  auto* aceptar = dialog.findChild<QPushButton*>("cmdAceptar");
  year->setText("2025");
  QTest::mouseClick(aceptar, Qt::LeftButton);
  EXPECT_EQ(user.shown_status(), "El año no puede ser superior al año actual");
  // The same dialog is used again after the refusal, so the second click has to both take the
  // period and clear the earlier text.
  year->setText("2018");
  QTest::mouseClick(aceptar, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(user.shown_status().isEmpty());
}

// Cancelling keeps the settings as loaded: the typed period is dropped, a defaulted one stays.
TEST(PeriodDialog, CancelarAndEscapeCloseWithoutStoring) {
  const dbf::Date kept_from = dbf::Date::from_ymd(kThisYear, 1, 1), kept_to = dbf::Date::from_ymd(kThisYear, 12, 31);
  for (const bool escape : {false, true}) {
    // With no start date the dialog defaults the whole period, so the valid end date of 20-04-2018
    // gives way to 31-12-2024 too.
    DialogFixture f(dbf::Date(), dbf::Date::from_ymd(2018, 4, 20));
    // Checked before show(): the default is stored by the constructor, which is why cancelling
    // later does not take it back.
    EXPECT_EQ(f.settings._vmfechaini, kept_from);
    f.dialog->show();
    f.type("txtFechaIni", "01-02-2024");
    f.type("txtFechaFin", "28-02-2024");
    if (escape)
      QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    else
      f.button("cmdCancelar")->click();
    EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.settings._vmfechaini, kept_from);
    EXPECT_EQ(f.settings._vmfechafin, kept_to);
  }
}

}  // namespace
}  // namespace vok::talvero
