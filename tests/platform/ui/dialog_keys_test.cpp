// Enter and the focus frame in a dialog, offscreen.

#include "platform/ui/dialog_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace vok::ui {
namespace {

// A text box between a chooser button (which Qt would make the default) and "Iniciar".
struct KeysDialog {
  KeysDialog() {
    auto* layout = new QVBoxLayout(&dialog);
    // The layout already belongs to the dialog, so adding a control makes it the dialog's child.
    // The controls are therefore in place when use_dialog_keys receives the dialog, and their
    // order here is also the Tab order.
    for (QWidget* w : {static_cast<QWidget*>(chooser), static_cast<QWidget*>(year), static_cast<QWidget*>(next),
                       static_cast<QWidget*>(iniciar)})
      layout->addWidget(w);
    // The handlers capture this, so a KeysDialog has to stay where it was built.
    QObject::connect(chooser, &QPushButton::clicked, [this] { ++chooser_clicks; });
    QObject::connect(iniciar, &QPushButton::clicked, [this] { ++iniciar_clicks; });
    use_dialog_keys(dialog);
    dialog.show();
    dialog.activateWindow();
  }

  QDialog dialog;
  QPushButton* chooser = new QPushButton(QStringLiteral("..."));
  QLineEdit* year = new QLineEdit;
  QLineEdit* next = new QLineEdit;
  QPushButton* iniciar = new QPushButton(QStringLiteral("Iniciar"));
  int chooser_clicks = 0;
  int iniciar_clicks = 0;
};

TEST(DialogKeys, EnterPressesTheFocusedButtonAndNoneFromATextBox) {
  // Return and keypad Enter are different keys in Qt, and the keypad one carries a modifier, so
  // both are tried on a button and in the text box.
  const struct {
    const char* name;
    int focus;  // 0 chooser, 1 text box, 2 Iniciar
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int chooser_clicks;
    int iniciar_clicks;
  } cases[] = {
      {"Enter on Iniciar", 2, Qt::Key_Return, Qt::NoModifier, 0, 1},
      {"keypad Enter on Iniciar", 2, Qt::Key_Enter, Qt::KeypadModifier, 0, 1},
      {"Enter on the chooser", 0, Qt::Key_Return, Qt::NoModifier, 1, 0},
      {"Enter in the text box", 1, Qt::Key_Return, Qt::NoModifier, 0, 0},
      {"keypad Enter in the text box", 1, Qt::Key_Enter, Qt::KeypadModifier, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeysDialog d;
    // Qt gives a widget the keyboard focus only in an active window; without this wait focusWidget
    // could be null below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
    QWidget* focus[] = {d.chooser, d.year, d.iniciar};
    focus[c.focus]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(d.chooser_clicks, c.chooser_clicks);
    EXPECT_EQ(d.iniciar_clicks, c.iniciar_clicks);
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter in a text box
    // would then press one of them. Both properties must be off for the text box rows to give zero
    // clicks.
    EXPECT_FALSE(d.chooser->autoDefault() || d.chooser->isDefault());
    EXPECT_FALSE(d.iniciar->autoDefault() || d.iniciar->isDefault());
  }
}

TEST(DialogKeys, EnterOnADisabledButtonPressesNothing) {
  KeysDialog d;
  d.iniciar->setFocus();
  d.iniciar->setEnabled(false);
  // The key goes straight to the button, because Qt moves the focus away from a widget that is
  // disabled.
  QTest::keyClick(d.iniciar, Qt::Key_Return);
  EXPECT_EQ(d.iniciar_clicks, 0);
}

TEST(DialogKeys, EnterInAFieldMovesOnAsTabDoes) {
  KeysDialog d;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
  // Moving on is requested per field. Without it, Enter in a text box presses no button, as the
  // table above shows.
  enter_moves_on(*d.year);
  d.year->setFocus();
  QTest::keyClick(d.year, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), d.next);
  EXPECT_EQ(d.chooser_clicks + d.iniciar_clicks, 0);
}

// The focused control is ringed in the text colour just outside its edge; the ring goes
// with the focus.
TEST(DialogKeys, APlainFrameRingsTheFocusedControl) {
  KeysDialog d;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dialog));
  const QColor ring = d.dialog.palette().color(QPalette::WindowText);
  // Samples one pixel just left of the control at mid-height: a control starting at x = 11 is
  // probed at x = 10. Pending events run first so that the frame can follow the focus, and the
  // point is scaled because a grabbed image has device pixels.
  const auto ringed = [&](QWidget* w) {
    QApplication::processEvents();
    const QImage image = d.dialog.grab().toImage();
    const QPoint left_of(w->geometry().left() - 1, w->geometry().center().y());
    return image.pixelColor(left_of * image.devicePixelRatio()) == ring;
  };
  for (QWidget* w : {static_cast<QWidget*>(d.iniciar), static_cast<QWidget*>(d.year)}) {
    w->setFocus();
    EXPECT_TRUE(ringed(w)) << w->metaObject()->className();
  }
  // The loop left the focus on the year box, so the ring must have gone from the button.
  EXPECT_FALSE(ringed(d.iniciar));
}

}  // namespace
}  // namespace vok::ui
