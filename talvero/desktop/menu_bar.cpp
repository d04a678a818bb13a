/*
 * Turns the menu definition into Qt menus and keeps their entries current. build_popup and add_bar
 * call each other to go down through the submenus, and each entry is filed in actions_ under its
 * popup's name and bar number. When a prompt changes, show_bar finds the entry by that key and
 * redraws it in place. A triggered command goes through run_, which is handed the call into the
 * command registry.
 */
#include "talvero/desktop/menu_bar.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

#include "platform/ui/qt_text.h"

namespace vok::talvero {
namespace {

// A prompt as Qt shows it: a catalog name may hold "&", which Qt would take for an access key.
QString menu_text(std::string_view text) {
  QString s = ui::to_qstring(text);
  s.replace(QChar('&'), QStringLiteral("&&"));
  return s;
}

QString pad_title(const menu::Pad& pad) {
  QString title = menu_text(pad.prompt);
  // The first match in either case is marked: "Reportes" with key P becomes "Re&portes". A key
  // that isn't in the prompt leaves the title without an access key.
  const qsizetype at = title.indexOf(QChar(pad.key), 0, Qt::CaseInsensitive);
  if (at >= 0) title.insert(at, QChar('&'));
  return title;
}

void show_view(QAction& action, const menu::Bar& bar, const menu::BarView& view) {
  QString text = menu_text(view.text);
  // A text after a tab is what the menu writes in the key column, in place of Qt's own spelling.
  if (!bar.shortcut_text.empty()) text += QChar('\t') + ui::to_qstring(bar.shortcut_text);
  // The text is set whole each time, so the key column has to be added again at every change.
  action.setText(text);
  QFont font = action.font();
  font.setBold(view.bold);
  font.setItalic(view.italic);
  action.setFont(font);
  action.setEnabled(view.enabled);
}

}  // namespace

MenuBar::MenuBar(QMenuBar& bar, const menu::MenuDefinition& menu, const menu::CommandRegistry& commands,
                 MenuPrompts& prompts, CommandRun run)
    : menu_(menu), commands_(commands), prompts_(prompts), run_(std::move(run)) {
  for (const menu::Pad& pad : menu_.pads) {
    const menu::Popup* popup = menu_.find(pad.popup);
    // A pad without its popup stops the construction instead of leaving a dead title in the bar.
    if (popup == nullptr) throw std::logic_error("the menu has no popup " + std::string(pad.popup));
    QMenu* pad_menu = build_popup(*popup, &bar);
    pad_menu->setTitle(pad_title(pad));
    bar.addMenu(pad_menu);
    // The menus are also children of the bar. If the bar goes first, the QPointer turns null and
    // the destructor's delete does nothing.
    pads_.emplace_back(pad_menu);
  }
  // Registered after the menus are built, so show_bar finds its entries.
  prompts_.on_change([this](std::string_view popup, int number) { show_bar(popup, number); });
}

MenuBar::~MenuBar() {
  // The callback holds this, so it is withdrawn before anything is destroyed.
  prompts_.on_change({});
  // Deleting a pad's menu takes its submenus with it, as each is a child of the menu that opens
  // it.
  for (const QPointer<QMenu>& pad : pads_) delete pad.data();
}

QAction* MenuBar::action(std::string_view popup, int number) const {
  const auto it = actions_.find({std::string(popup), number});
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* MenuBar::popup_menu(std::string_view popup) const {
  const auto it = popups_.find(popup);
  return it == popups_.end() ? nullptr : it->second;
}

// Popups must not open each other in a circle, or the building would never end.
QMenu* MenuBar::build_popup(const menu::Popup& popup, QWidget* parent) {
  auto* popup_menu = new QMenu(parent);
  popup_menu->setObjectName(ui::to_qstring(popup.name));
  popups_[std::string(popup.name)] = popup_menu;
  for (const menu::Bar& bar : popup.bars) {
    QAction* action = add_bar(*popup_menu, popup, bar);
    actions_[{std::string(popup.name), bar.number}] = action;
    // A separator is filed but has no text, font or state to show.
    if (bar.kind == menu::BarKind::separator) continue;
    if (!bar.message.empty()) action->setStatusTip(ui::to_qstring(bar.message));
    show_view(*action, bar, menu::view_bar(popup, bar, commands_, prompts_));
  }
  return popup_menu;
}

QAction* MenuBar::add_bar(QMenu& popup_menu, const menu::Popup& popup, const menu::Bar& bar) {
  switch (bar.kind) {
    case menu::BarKind::separator:
      return popup_menu.addSeparator();
    case menu::BarKind::heading:
      // The text stays empty here and in the command case; build_popup fills it in through
      // show_view.
      return popup_menu.addAction(QString());
    case menu::BarKind::submenu: {
      const menu::Popup* sub = menu_.find(bar.submenu);
      if (sub == nullptr)
        throw std::logic_error("bar " + std::to_string(bar.number) + " of " + std::string(popup.name) +
                               " opens no popup " + std::string(bar.submenu));
      // addMenu gives back the submenu's own action, so show_view sets the submenu's title and
      // enabled state through it.
      return popup_menu.addMenu(build_popup(*sub, &popup_menu));
    }
    case menu::BarKind::command: {
      QAction* action = popup_menu.addAction(QString());
      if (!bar.shortcut.empty()) action->setShortcut(QKeySequence(ui::to_qstring(bar.shortcut)));
      // Copied so that the handler holds no reference to bar.
      const menu::MenuCommand command = bar.command;
      QObject::connect(action, &QAction::triggered, action, [this, command] {
        run_(command.name, [this, command] { commands_.run(command.name, command.argument); });
      });
      return action;
    }
  }
  throw std::logic_error("bar " + std::to_string(bar.number) + " of " + std::string(popup.name) + " has no kind");
}

void MenuBar::show_bar(std::string_view popup, int number) {
  QAction* bar_action = action(popup, number);
  const menu::Popup* data = menu_.find(popup);
  const menu::Bar* bar = data != nullptr ? data->find(number) : nullptr;
  // A change for a popup or number that this menu doesn't have is ignored.
  if (bar_action == nullptr || bar == nullptr) return;
  show_view(*bar_action, *bar, menu::view_bar(*data, *bar, commands_, prompts_));
}

}  // namespace vok::talvero
