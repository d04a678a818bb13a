/*
 * Changes what Enter does in a dialog through event filters: on a button it clicks, on a chosen
 * field it acts as Tab. A frame marks the focused control. The filters and the frame are children
 * of the widgets they serve and go with them.
 */
#include "platform/ui/dialog_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace vok::ui {
namespace {

bool is_enter(const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  // Enter on the number pad carries KeypadModifier, which must not count as a held key.
  const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

class EnterPressesButton final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!is_enter(*event)) return false;
    // The cast relies on use_dialog_keys installing this filter on push buttons only.
    auto* button = static_cast<QPushButton*>(watched);
    if (button->isEnabled()) button->click();
    return true;
  }
};

class EnterMovesOn final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!is_enter(*event)) return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Handled before the call returns, so a local event will do. Tab is not Enter, so this filter
    // lets it through.
    QCoreApplication::sendEvent(watched, &tab);
    return true;
  }
};

bool is_framed(const QWidget* widget) {
  return qobject_cast<const QPushButton*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

// A style's own focus marks are faint (a dotted line, a tint); the frame follows the focus
// through the dialog's controls.
void ring_the_focus(QWidget& dialog) {
  auto* frame = new QFocusFrame(&dialog);
  frame->setObjectName(QStringLiteral("vok_focus_frame"));
  QObject::connect(qApp, &QApplication::focusChanged, frame, [&dialog, frame](QWidget*, QWidget* now) {
    // Focus going to another window or to none leaves the frame where it was; an unframed control
    // in this dialog hides it.
    if (now != nullptr && now->window() == &dialog) frame->setWidget(is_framed(now) ? now : nullptr);
  });
  // Focus set before the connection sent no signal here.
  if (is_framed(dialog.focusWidget())) frame->setWidget(dialog.focusWidget());
}

}  // namespace

void use_dialog_keys(QWidget& dialog) {
  auto* presses = new EnterPressesButton(&dialog);
  // Only buttons that exist now are covered, so call this once the dialog is built.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(presses);
  }
  ring_the_focus(dialog);
}

void enter_moves_on(QWidget& field) { field.installEventFilter(new EnterMovesOn(&field)); }

}  // namespace vok::ui
