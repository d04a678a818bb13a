/*
 * Works out how a menu bar looks and whether it can be chosen, laying any rewritten prompt over
 * the menu's own definition.
 */
#include "talvero/menu/bar_view.h"

namespace vok::talvero::menu {

bool can_choose(const Bar& bar, const CommandRegistry& commands) {
  if (bar.always_disabled) return false;
  switch (bar.kind) {
    case BarKind::submenu:
      return true;
    case BarKind::command:
      return commands.contains(bar.command.name);
    case BarKind::separator:
    case BarKind::heading:
      return false;
  }
  return false;
}

BarView view_bar(const Popup& popup, const Bar& bar, const CommandRegistry& commands, const MenuPrompts& prompts) {
  const bool bold_italic = bar.style == BarStyle::bold_italic;
  BarView view{std::string(bar.prompt), bold_italic, bold_italic, can_choose(bar, commands)};
  if (const MenuPrompt* prompt = prompts.find(popup.name, bar.number)) {
    view.text = prompt->text;
    // Italic is not taken over: a bold_italic bar whose prompt is not bold shows in italic alone.
    view.bold = prompt->bold;
    view.enabled = view.enabled && prompt->enabled;
  }
  return view;
}

}  // namespace vok::talvero::menu
