/*
 * Delivers a finished workbook to the user or to a path set by the session. show_workbook picks
 * one of three ways: no sheets, a given output path, or a new book in the Temp folder. Only the
 * last goes on to hand_over_workbook, which turns a failed opening into a message box and still
 * returns the outcome.
 */
#include "talvero/framework/spreadsheet.h"

#include <string>

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/workbook/new_book.h"
#include "platform/workbook/xlsx_writer.h"

namespace vok::talvero {
namespace {

// The box's text, then the file as messages show paths, on a line of its own.
std::string with_path(const Session& session, std::string_view text, const std::filesystem::path& workbook) {
  std::string out(text);
  // A carriage return breaks the line, as it does inside kNoSpreadsheet.
  out += '\r';
  out += session.drives.shown(workbook);
  return out;
}

}  // namespace

void say_no_spreadsheet(Session& session, const std::filesystem::path& workbook) {
  session.ui.message(with_path(session, kNoSpreadsheet, workbook), kSpreadsheetTitle, ui::Icon::Stop,
                     ui::Buttons::Ok);
}

ui::Handoff hand_over_workbook(Session& session, const std::filesystem::path& workbook) {
  const ui::Handoff handoff = session.ui.open_workbook(workbook);
  switch (handoff) {
    case ui::Handoff::Opened:
      break;
    case ui::Handoff::NoApplication:
      say_no_spreadsheet(session, workbook);
      break;
    case ui::Handoff::Failed:
      session.ui.message(with_path(session, kWorkbookNotOpened, workbook), kSpreadsheetTitle,
                         ui::Icon::Exclamation, ui::Buttons::Ok);
      break;
  }
  return handoff;
}

void show_workbook(Session& session, const workbook::Workbook& book, std::string_view done) {
  const auto say_done = [&] {
    // An empty `done` leaves the status line as it was.
    if (!done.empty()) session.ui.status(done);
  };
  if (book.sheet_count() == 0) {
    session.book_without_sheets = true;
    say_done();
    return;
  }
  // A set output path ends the work here, so no application is started and no box can appear.
  if (!session.workbook_out.empty()) {
    workbook::write_xlsx(session.workbook_out, book);
    say_done();
    return;
  }
  const std::filesystem::path temp = files::resolve(session.state._pathraiz / "Temp");
  // The folder must exist before a free book name is sought and written in it.
  if (!files::path_exists(temp)) files::make_folder(temp);
  const std::filesystem::path path = workbook::next_new_book_path(temp);
  workbook::write_xlsx(path, book);
  say_done();
  hand_over_workbook(session, path);
}

}  // namespace vok::talvero
