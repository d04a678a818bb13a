#include "tools/batch/batch_ui.h"

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"

#include <vector>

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
    // Nothing changes between two tries here: Retry would ask again for ever.
    case ui::Buttons::RetryCancel: line("-> Cancelar"); return ui::Answer::Cancel;
    default: return ui::Answer::Ok;
  }
}

// The window's title, then each row it shows: its values as stored, trimmed, joined by "|".
void BatchUi::browse_table(const std::filesystem::path& table, std::string_view title) {
  line(title);
  const dbf::Table shown = dbf::Table::open(table, dbf::Access::ReadOnly);
  std::vector<dbf::Field> fields;
  for (size_t i = 0; i < shown.fields().size(); ++i) fields.push_back(shown.field(i));
  std::string text;
  shown.scan([&](const dbf::Row& row) {
    text.clear();
    for (const dbf::Field& f : fields) {
      if (&f != &fields.front()) text += '|';
      text += dbf::to_utf8(dbf::trim(row.raw(f)), shown.codepage());
    }
    line(text);
  });
}

ui::Handoff BatchUi::open_workbook(const std::filesystem::path& workbook) {
  line("Libro: " + workbook.string());
  return ui::Handoff::Opened;
}

}  // namespace vok::batch
