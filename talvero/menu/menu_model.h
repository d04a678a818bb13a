#pragma once
// The menu as data: pads on the menu bar, each opening a popup; a popup is a list of bars.
// A bar has a number that names it inside its popup (the scope and filter procedures
// rewrite prompts by popup and bar number); bars are kept in the order they are shown,
// which is not always the order of their numbers. No toolkit here: the desktop builds its
// widgets from this, and the tests read it.

#include <span>
#include <string_view>

namespace vok::talvero::menu {

// What choosing a bar does.
enum class BarKind {
  command,    // runs `command` with its argument
  submenu,    // opens the popup named `submenu`
  separator,  // a line between groups of bars
  heading,    // a caption; never chosen
};

enum class BarStyle { normal, bold_italic };

// A command as the menu names it: the registered name and the argument text it is run with
// (a report code, a scope level; empty for most).
struct MenuCommand {
  std::string_view name;
  std::string_view argument;
};

// One entry of a popup. Texts are UTF-8, shown as they are (leading blanks included).
struct Bar {
  int number = 0;
  BarKind kind = BarKind::heading;
  std::string_view prompt;
  std::string_view submenu;        // kind submenu: name of the popup it opens
  MenuCommand command;             // kind command
  std::string_view shortcut;       // key that runs the bar from anywhere, e.g. "Alt+F4"; empty: none
  std::string_view shortcut_text;  // how that key is written beside the prompt
  std::string_view message;        // status-bar message while the bar is highlighted; empty: none
  bool always_disabled = false;    // shown, never chosen
  BarStyle style = BarStyle::normal;

  constexpr Bar with_message(std::string_view text) const {
    Bar b = *this;
    b.message = text;
    return b;
  }
  constexpr Bar with_shortcut(std::string_view key, std::string_view text) const {
    Bar b = *this;
    b.shortcut = key;
    b.shortcut_text = text;
    return b;
  }
  constexpr Bar disabled() const {
    Bar b = *this;
    b.always_disabled = true;
    return b;
  }
  constexpr Bar bold_italic() const {
    Bar b = *this;
    b.style = BarStyle::bold_italic;
    return b;
  }
};

constexpr Bar heading(int number, std::string_view prompt) { return Bar{.number = number, .prompt = prompt}; }
constexpr Bar separator(int number) { return Bar{.number = number, .kind = BarKind::separator}; }
constexpr Bar opens(int number, std::string_view prompt, std::string_view popup) {
  return Bar{.number = number, .kind = BarKind::submenu, .prompt = prompt, .submenu = popup};
}
constexpr Bar runs(int number, std::string_view prompt, std::string_view command, std::string_view argument = {}) {
  return Bar{.number = number, .kind = BarKind::command, .prompt = prompt, .command = {command, argument}};
}

struct Popup {
  std::string_view name;
  std::span<const Bar> bars;  // in the order shown

  // The bar numbered `number`; nullptr when the popup has none.
  const Bar* find(int number) const;
};

// A pad of the menu bar: its prompt, the letter that opens it with Alt, and its popup.
struct Pad {
  std::string_view prompt;
  char key = 0;
  std::string_view popup;
};

struct MenuDefinition {
  std::span<const Pad> pads;       // in the order shown
  std::span<const Popup> popups;   // every popup defined, reachable or not

  // The popup named `name`; nullptr when none is defined.
  const Popup* find(std::string_view name) const;
};

}  // namespace vok::talvero::menu
