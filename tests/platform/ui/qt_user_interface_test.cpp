#include "platform/ui/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/ui/browse_window.h"
#include "platform/ui/caption_room.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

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


// The buttons of every box in Spanish, in the box's order; the program's caption on a box
// asked without a title.
TEST(QtUserInterface, BoxesSpeakSpanishAndCarryTheProgramsCaption) {
  struct Case {
    Buttons buttons;
    QMessageBox::StandardButton click;
    QStringList names;
  };
  using B = QMessageBox;
  const Case cases[] = {
      {Buttons::Ok, B::Ok, {"Aceptar"}},
      {Buttons::OkCancel, B::Ok, {"Aceptar", "Cancelar"}},
      {Buttons::YesNo, B::Yes, {QString::fromUtf8("Sí"), "No"}},
      {Buttons::YesNoDefaultNo, B::No, {QString::fromUtf8("Sí"), "No"}},
      {Buttons::AbortRetryIgnore, B::Ignore, {"Anular", "Reintentar", "Omitir"}},
  };
  QtUserInterface ui(nullptr, QStringLiteral("Generador de Reportes VOK"));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    QStringList names;
    QString title;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      for (const B::StandardButton b : {B::Ok, B::Cancel, B::Yes, B::No, B::Abort, B::Retry, B::Ignore})
        if (box->button(b) != nullptr) names << box->button(b)->text();
      box->button(c.click)->click();
    });
    ui.message("¿Desea Continuar con el Proceso?", "", Icon::Question, c.buttons);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(title, "Generador de Reportes VOK");
  }
}

// What Qt said of the window a call opened, seen while it was open.
struct OpenedWindow {
  QWidget* parent = nullptr;
  bool transient_of_owner = false;
  bool on_top = false;
  bool active = false;
};

OpenedWindow seen_as_opened(QWidget* window, const QWidget& owner) {
  OpenedWindow seen;
  // Activation comes through the window system's queue.
  seen.active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
  seen.parent = window->parentWidget();
  seen.transient_of_owner =
      window->windowHandle() != nullptr && window->windowHandle()->transientParent() == owner.windowHandle();
  seen.on_top = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  return seen;
}

// The main window and, active over it, an always-on-top dialog whose command asks.
struct OnTopDialog {
  OnTopDialog() {
    main_window.show();
    dialog.show();
    dialog.activateWindow();
  }
  // Records the next message box as opened and clicks `button`.
  void answer_next_box(QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen.push_back(seen_as_opened(box, dialog));
      box->button(button)->click();
    });
  }

  QWidget main_window;
  QDialog dialog{&main_window, Qt::Dialog | Qt::WindowStaysOnTopHint};
  QtUserInterface ui{&main_window};
  std::vector<OpenedWindow> seen;
};

// A question asked from the command of an always-on-top dialog opens above that dialog,
// belongs to it and has the focus, not beneath it with the main window.
TEST(QtUserInterface, ABoxAskedFromAnAlwaysOnTopDialogIsActiveAboveIt) {
  OnTopDialog d;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
  d.answer_next_box(QMessageBox::No);
  EXPECT_EQ(d.ui.message("Existen Registros Observados", "", Icon::Exclamation, Buttons::YesNoDefaultNo), Answer::No);
  ASSERT_EQ(d.seen.size(), 1u);
  EXPECT_EQ(d.seen[0].parent, &d.dialog);
  EXPECT_TRUE(d.seen[0].on_top);
  EXPECT_TRUE(d.seen[0].active);
}

// The import's questions and grid, asked from the command of an always-on-top dialog: each
// box closed takes the activation with it, and the next box or grid must still open above
// that dialog, not with the main window beneath it.
TEST(QtUserInterface, ACommandsBoxesAndGridStayAboveItsAlwaysOnTopDialog) {
  fixtures::TempFolder dir;
  const std::filesystem::path table = dir / "trabajo.dbf";
  fixtures::write_table(table, {dbf::FieldDef::character("cod_2000", 9)}, {"Z001", "A009"});
  OnTopDialog d;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));

  d.answer_next_box(QMessageBox::Yes);
  EXPECT_EQ(d.ui.message("Existen Registros Observados", "Existen Registros Observados", Icon::Exclamation,
                         Buttons::YesNoDefaultNo),
            Answer::Yes);
  QTimer::singleShot(0, [&] {
    auto* grid = qobject_cast<BrowseWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(grid, nullptr);
    d.seen.push_back(seen_as_opened(grid, d.dialog));
    grid->close();
  });
  d.ui.browse_table(table, "Registros Observados");
  d.answer_next_box(QMessageBox::No);
  EXPECT_EQ(d.ui.message("¿Desea exportar los Registros Observados a MS Excel?", "", Icon::Question,
                         Buttons::YesNoDefaultNo),
            Answer::No);

  ASSERT_EQ(d.seen.size(), 3u);
  for (size_t i = 0; i < d.seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.seen[i].parent, &d.dialog);
    EXPECT_TRUE(d.seen[i].transient_of_owner);
    EXPECT_TRUE(d.seen[i].on_top);
    EXPECT_TRUE(d.seen[i].active);
  }
}

// However long the caption, the box shows it whole: the program's own on a box asked
// without a title.
TEST(QtUserInterface, ABoxIsAsWideAsItsCaption) {
  const struct {
    const char* title;
    const char* shown;
  } cases[] = {
      {"", "Generador de Reportes VOK v3.05 ---> 28/12/2018 "},
      {"Control de Calidad de datos del VOK ---> 15/06/2020", "Control de Calidad de datos del VOK ---> 15/06/2020"},
      {"Acumulación de datos", "Acumulación de datos"},
  };
  QtUserInterface ui(nullptr, QStringLiteral("Generador de Reportes VOK v3.05 ---> 28/12/2018 "));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    int width = 0;
    int wanted = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QFont bold = box->font();
      bold.setBold(true);
      wanted = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(c.shown)) + kTitleBarRoom;
      QApplication::processEvents();  // a box sizes itself again at each layout request
      width = box->width();
      box->button(QMessageBox::Ok)->click();
    });
    ui.message("Listo", c.title, Icon::Information, Buttons::Ok);
    EXPECT_GE(width, wanted);
  }
}

// A text shown without waiting stays over the program's window, not over every
// application, and goes at the user's next key press or click.
TEST(QtUserInterface, StatusGoesAtTheNextKeyOrClickAndStaysOverTheProgramOnly) {
  QLineEdit main_window;
  main_window.show();
  main_window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_window));
  QtUserInterface ui(&main_window);
  ui.status("Reindexando MstrPers.dbf...");
  EXPECT_FALSE(ui.status_window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_NE(ui.status_window().windowHandle(), nullptr);
  EXPECT_EQ(ui.status_window().windowHandle()->transientParent(), main_window.windowHandle());
  QTest::mouseClick(&main_window, Qt::LeftButton);
  EXPECT_TRUE(ui.shown_status().isEmpty());
  ui.status("Listo....");
  QTest::keyClick(&main_window, Qt::Key_A);
  EXPECT_TRUE(ui.shown_status().isEmpty());
  EXPECT_EQ(main_window.text(), "a");  // the key still reaches the window
}

}  // namespace
}  // namespace vok::ui
