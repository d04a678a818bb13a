/*
 * Answers each filter request by opening the matching modal dialog over the current parent, so a
 * parent given later through set_parent() applies from the next dialog opened.
 */
#include "talvero/desktop/qt_filter_dialogs.h"

#include "talvero/desktop/age_group_dialogs.h"
#include "talvero/desktop/period_dialog.h"
#include "talvero/desktop/picker_dialog.h"
#include "talvero/shell/inicializa.h"

namespace vok::talvero {

std::string QtFilterDialogs::open_picker(Picker picker) { return open_picker_dialog(session_.state, picker, parent_); }

bool QtFilterDialogs::open_period() {
  return open_period_dialog(session_.state.settings, session_.ui, current_year(), parent_);
}

void QtFilterDialogs::open_age_groups() { open_age_group_chooser(session_, parent_); }

}  // namespace vok::talvero
