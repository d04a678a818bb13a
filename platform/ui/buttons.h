#pragma once
// Dialog buttons as the programs' dialogs make them.

#include <QPushButton>
#include <QString>

namespace vok::ui {

// A button with `text` under the object name `name` that Enter does not press: the dialogs
// route Enter themselves.
inline QPushButton* dialog_button(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace vok::ui
