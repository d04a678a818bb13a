#pragma once
// What a bar shows at this moment: the prompt the scope and filter procedures last wrote
// for it (MenuPrompts), or the menu's own prompt before that; its style; and whether it can
// be chosen.

#include <string>

#include "talvero/menu/command_registry.h"
#include "talvero/menu/menu_model.h"
#include "talvero/state/main_window_model.h"

namespace vok::talvero::menu {

struct BarView {
  std::string text;  // UTF-8
  bool bold = false;
  bool italic = false;
  bool enabled = false;
};

// True when `bar` can ever be chosen: a submenu, or a command that is registered in
// `commands`; separators, headings and always-disabled bars never can.
bool can_choose(const Bar& bar, const CommandRegistry& commands);

// The view of `bar` of `popup`. A rewritten prompt replaces text and boldness and may
// disable the bar; it never enables a bar that can_choose() refuses.
BarView view_bar(const Popup& popup, const Bar& bar, const CommandRegistry& commands, const MenuPrompts& prompts);

}  // namespace vok::talvero::menu
