/*
 * Fills a menu bar with three menus and keeps two of the entries in step with the session state.
 * Choosing an entry calls the matching function of Menu1Actions; an empty function makes the entry
 * do nothing.
 */
#include "quilmaro/desktop/menu1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/qt_text.h"
#include "quilmaro/shell/menu1.h"

namespace vok::quilmaro {
namespace {

// The function is copied into the connection, so the entry does not depend on the caller's object
// staying alive.
QAction* add_bar(QMenu& pad, const char* text, const std::function<void()>& action) {
  QAction* bar = pad.addAction(ui::to_qstring(text));
  QObject::connect(bar, &QAction::triggered, [action] {
    if (action) action();
  });
  return bar;
}

}  // namespace

Menu1::Menu1(QMenuBar& bar, const State& state, Menu1Actions actions)
    : state_(state), actions_(std::move(actions)) {
  QMenu* archivo = bar.addMenu(QStringLiteral("&Archivo"));
  // The text after the tab is what the bar shows as its shortcut, in the program's spelling.
  salir_ = add_bar(*archivo, "Salir\tALT+F4", actions_.salir);
  salir_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  opciones_ = bar.addMenu(QStringLiteral("&Opciones"));
  refresh_ = add_bar(*opciones_, "Actualizar Tablas de Establecimientos", actions_.refresh);
  opciones_->addSeparator();
  resultados_ = add_bar(*opciones_, "Resultados, Evaluación y Corrección", actions_.resultados);
  // The state can change while the menu is closed, so the flags are read again just before it
  // appears.
  QObject::connect(opciones_, &QMenu::aboutToShow, [this] { show_state(); });

  QMenu* ayuda = bar.addMenu(QStringLiteral("A&yuda"));
  acerca_ = add_bar(*ayuda, "Acerca del sistema", actions_.acerca);
  show_state();
}

void Menu1::show_state() {
  // The shell functions answer whether an entry is disabled, hence the negation.
  refresh_->setEnabled(!refresh_disabled(state_));
  resultados_->setEnabled(!results_disabled(state_));
}

}  // namespace vok::quilmaro
