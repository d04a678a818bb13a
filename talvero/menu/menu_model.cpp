/*
 * Finds bars by number and popups by name, scanning in order: the first match wins, and pointers
 * refer to the spanned arrays.
 */
#include "talvero/menu/menu_model.h"

namespace vok::talvero::menu {

const Bar* Popup::find(int number) const {
  for (const Bar& bar : bars) {
    if (bar.number == number) return &bar;
  }
  return nullptr;
}

const Popup* MenuDefinition::find(std::string_view name) const {
  for (const Popup& popup : popups) {
    if (popup.name == name) return &popup;
  }
  return nullptr;
}

}  // namespace vok::talvero::menu
