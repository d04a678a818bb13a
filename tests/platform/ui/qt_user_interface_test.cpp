#include "platform/ui/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace vok::ui {
namespace {

struct BoxSeen {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  bool open_after_escape = false;
};

// Once the next message box is open, records it, presses Escape and then clicks `button`.
// Without a box, every open dialog is ended so that the test fails instead of hanging.
void answer_next_box(QMessageBox::StandardButton button, BoxSeen& seen) {
  QTimer::singleShot(0, [button, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->button(button) == nullptr) {
      ADD_FAILURE() << "no message box with the expected button";
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top)) dialog->done(0);
      }
      return;
    }
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.default_button = box->standardButton(box->defaultButton());
    QTest::keyClick(box, Qt::Key_Escape);
    seen.open_after_escape = box->isVisible();
    if (seen.open_after_escape) box->button(button)->click();
  });
}

TEST(QtUserInterface, MessageShowsTheBoxAndReturnsTheButtonChosen) {
  struct Case {
    Icon icon;
    Buttons buttons;
    QMessageBox::StandardButton click;
    QMessageBox::Icon qt_icon;
    QMessageBox::StandardButton default_button;
    bool escape_chooses;  // Escape already ends the box, with the button below
    Answer answer;
  };
  using B = QMessageBox;
  const Case cases[] = {
      {Icon::None, Buttons::Ok, B::Ok, B::NoIcon, B::Ok, true, Answer::Ok},
      {Icon::Information, Buttons::OkCancel, B::Cancel, B::Information, B::Ok, true, Answer::Cancel},
      {Icon::Question, Buttons::YesNo, B::No, B::Question, B::Yes, false, Answer::No},
      {Icon::Exclamation, Buttons::YesNoDefaultNo, B::Yes, B::Warning, B::No, false, Answer::Yes},
      {Icon::Stop, Buttons::AbortRetryIgnore, B::Abort, B::Critical, B::Abort, false, Answer::Abort},
      {Icon::Stop, Buttons::AbortRetryIgnore, B::Retry, B::Critical, B::Abort, false, Answer::Retry},
      {Icon::Stop, Buttons::AbortRetryIgnore, B::Ignore, B::Critical, B::Abort, false, Answer::Ignore},
  };
  QtUserInterface ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    BoxSeen seen;
    answer_next_box(c.click, seen);
    EXPECT_EQ(ui.message("El Año 2019, no ha sido importado ni procesado", "Atención", c.icon, c.buttons), c.answer);
    EXPECT_EQ(seen.text, QString::fromUtf8("El Año 2019, no ha sido importado ni procesado"));
    EXPECT_EQ(seen.title, QString::fromUtf8("Atención"));
    EXPECT_EQ(seen.icon, c.qt_icon);
    EXPECT_EQ(seen.default_button, c.default_button);
    EXPECT_EQ(seen.open_after_escape, !c.escape_chooses);
  }
}

TEST(QtUserInterface, CarriageReturnsBreakLines) {
  QtUserInterface ui;
  BoxSeen seen;
  answer_next_box(QMessageBox::Ok, seen);
  ui.message("Ha ocurrido un error inesperado:\rMensaje de error: x\r\nfin", "", Icon::Stop, Buttons::Ok);
  EXPECT_EQ(seen.text, "Ha ocurrido un error inesperado:\nMensaje de error: x\nfin");
}

TEST(QtUserInterface, StatusStaysUntilCleared) {
  QtUserInterface ui;
  ui.status("Procesando ...");
  EXPECT_EQ(ui.shown_status(), "Procesando ...");
  ui.status("Listo....");
  EXPECT_EQ(ui.shown_status(), "Listo....");
  ui.clear_status();
  EXPECT_TRUE(ui.shown_status().isEmpty());
}

TEST(QtUserInterface, StatusWaitShowsTheTextUntilAKeyAndConsumesIt) {
  QLineEdit window;
  window.show();
  QtUserInterface ui(&window);
  QString shown;
  // status() itself runs pending timers while it paints; the key must come during the wait.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QThread::currentThread()->loopLevel() == 0) return;
    poll.stop();
    shown = ui.shown_status();
    QTest::keyClick(&window, Qt::Key_X);
  });
  poll.start(0);
  ui.status_wait("No existe el archivo 201_Reporte_Inmunizaciones_Analitico.XLTX");
  EXPECT_EQ(shown, "No existe el archivo 201_Reporte_Inmunizaciones_Analitico.XLTX");
  EXPECT_TRUE(window.text().isEmpty());
  EXPECT_TRUE(ui.shown_status().isEmpty());
}

}  // namespace
}  // namespace vok::ui
