/*
 * Answers a picker with the first row whose column 0 equals the wanted code; without one, returns
 * an empty string and leaves found_ unchanged.
 */
#include "tools/batch/batch_dialogs.h"

#include "talvero/filters/picker.h"

namespace vok::batch {

std::string BatchDialogs::open_picker(talvero::Picker picker) {
  talvero::PickerModel model(session_.state, picker);
  for (size_t row = 0; row < model.row_count(); ++row) {
    if (model.cell(row, 0) != code_) continue;
    model.set_current_row(row);
    found_ = true;
    return model.choose();
  }
  return {};
}

}  // namespace vok::batch
