/*
 * Keeps the menu prompts in a map keyed by popup and bar, and tells the listener, when set, after
 * a change is stored.
 */
#include "talvero/filters/main_window_model.h"

namespace vok::talvero {

// Adds a default entry on first use, unlike find, which returns null for an unknown prompt.
MenuPrompt& MenuPrompts::slot(std::string_view popup, int bar) { return prompts_[{std::string(popup), bar}]; }

void MenuPrompts::set(std::string_view popup, int bar, std::string text, bool bold) {
  MenuPrompt& prompt = slot(popup, bar);
  prompt.text = std::move(text);
  prompt.bold = bold;
  if (listener_) listener_(popup, bar);
}

void MenuPrompts::set_enabled(std::string_view popup, int bar, bool enabled) {
  slot(popup, bar).enabled = enabled;
  if (listener_) listener_(popup, bar);
}

const MenuPrompt* MenuPrompts::find(std::string_view popup, int bar) const {
  const auto it = prompts_.find({std::string(popup), bar});
  return it == prompts_.end() ? nullptr : &it->second;
}

}  // namespace vok::talvero
