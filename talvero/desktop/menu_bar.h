#pragma once
// The menu bar `vok_menu` on Qt: the pads and popups of a MenuDefinition as menus and
// actions. It holds no logic: a bar's text, style and state come from view_bar(), and a
// chosen bar runs its registered command under the program's error box.

#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talvero/menu/bar_view.h"
#include "talvero/menu/command_registry.h"
#include "talvero/menu/menu_model.h"
#include "talvero/state/main_window_model.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vok::talvero {

class MenuBar {
 public:
  // How a command runs under the program's error box (Program::run_command).
  using CommandRun = std::function<bool(std::string_view name, const std::function<void()>& work)>;

  // Adds the pads of `menu` to `bar`, with every popup a pad or bar opens (a popup that
  // nothing opens is not built). A command bar runs commands.run(name, argument) through
  // `run`, with the command's name as the module of the error box. From now on each change
  // of `prompts` rewrites its bar (text, bold, enabled), keeping the bar where it is.
  // REQUIRES: `menu`, `commands` and `prompts` outlive the object; every command is
  // registered before (an entry is enabled when its command is registered at this moment).
  MenuBar(QMenuBar& bar, const menu::MenuDefinition& menu, const menu::CommandRegistry& commands,
          MenuPrompts& prompts, CommandRun run);
  // Stops listening to the prompts and takes the pads off the bar.
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // The action of bar `number` of `popup` (for a submenu bar, the menu's own action);
  // nullptr for a popup not built or a bar it lacks.
  QAction* action(std::string_view popup, int number) const;
  // The menu of `popup`; nullptr when it is not built.
  QMenu* popup_menu(std::string_view popup) const;

 private:
  QMenu* build_popup(const menu::Popup& popup, QWidget* parent);
  QAction* add_bar(QMenu& menu, const menu::Popup& popup, const menu::Bar& bar);
  void show_bar(std::string_view popup, int number);

  const menu::MenuDefinition& menu_;
  const menu::CommandRegistry& commands_;
  MenuPrompts& prompts_;
  CommandRun run_;
  std::vector<QPointer<QMenu>> pads_;
  std::map<std::string, QMenu*, std::less<>> popups_;
  std::map<std::pair<std::string, int>, QAction*> actions_;
};

}  // namespace vok::talvero
