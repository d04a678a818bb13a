#include "tools/batch/batch_ui.h"

namespace vok::batch {

// Messages separate their lines with carriage returns; printed, each is a line of its own.
void BatchUi::line(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      std::fputc('\n', out_);
    } else {
      std::fputc(text[i], out_);
    }
  }
  std::fputc('\n', out_);
  std::fflush(out_);
}

ui::Answer BatchUi::message(std::string_view text, std::string_view title, ui::Icon, ui::Buttons buttons) {
  if (!title.empty()) line(title);
  line(text);
  switch (buttons) {
    case ui::Buttons::YesNo:
    case ui::Buttons::YesNoDefaultNo: line("-> Sí"); return ui::Answer::Yes;
    case ui::Buttons::AbortRetryIgnore: line("-> Anular"); return ui::Answer::Abort;
    default: return ui::Answer::Ok;
  }
}

void BatchUi::browse_table(const std::filesystem::path& table, std::string_view title) {
  line(std::string(title) + ": " + table.string());
}

ui::Handoff BatchUi::open_workbook(const std::filesystem::path& workbook) {
  line("Libro: " + workbook.string());
  return ui::Handoff::Opened;
}

}  // namespace vok::batch
