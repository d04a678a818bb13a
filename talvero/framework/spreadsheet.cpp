#include "talvero/framework/spreadsheet.h"

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/workbook/new_book.h"
#include "platform/workbook/xlsx_writer.h"

namespace vok::talvero {

void say_no_spreadsheet(ui::UserInterface& ui) {
  ui.message(kNoSpreadsheet, kSpreadsheetTitle, ui::Icon::Stop, ui::Buttons::Ok);
}

void show_workbook(Session& session, const workbook::Workbook& book) {
  if (book.sheet_count() == 0) return;
  if (!session.workbook_out.empty()) {
    workbook::write_xlsx(session.workbook_out, book);
    return;
  }
  const std::filesystem::path temp = files::resolve(session.state._pathraiz / "Temp");
  if (!files::path_exists(temp)) files::make_folder(temp);
  const std::filesystem::path path = workbook::next_new_book_path(temp);
  workbook::write_xlsx(path, book);
  if (!session.ui.open_workbook(path)) say_no_spreadsheet(session.ui);
}

}  // namespace vok::talvero
