#pragma once
// Finished workbooks: written as a new book under Temp\ and handed to the desktop's
// spreadsheet application, or written where the session says (the headless driver).

#include <filesystem>
#include <string_view>

#include "platform/workbook/workbook.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kSpreadsheetTitle = "VOK Reportes v4";
inline constexpr std::string_view kNoSpreadsheet =
    "No se puede procesar el archivo porque no tiene la aplicación\rMicrosoft Excel instalada en su computador.";
inline constexpr std::string_view kWorkbookNotOpened = "No se puede abrir el archivo";
// What a report says once its workbook is written.
inline constexpr std::string_view kReportDone = "Listo....";

// The missing-spreadsheet box: stop icon, kSpreadsheetTitle, the two lines of kNoSpreadsheet
// and a third naming the written `workbook`, in its Windows form when it lies in a mapped
// drive, so that the user can still find the file.
void say_no_spreadsheet(Session& session, const std::filesystem::path& workbook);

// Hands the written `workbook` to the spreadsheet application. When the desktop has no
// application for it, the missing-spreadsheet box; when the desktop could not open it,
// an exclamation box, kSpreadsheetTitle, kWorkbookNotOpened and the path on a second line.
// Returns what became of it.
ui::Handoff hand_over_workbook(Session& session, const std::filesystem::path& workbook);

// Writes `book` to session.workbook_out when it is set; otherwise to the next free
// "Libro<n>.xlsx" of the program's Temp\ folder (made when missing), which is handed
// over with hand_over_workbook(). A book without sheets is not written (and
// session.book_without_sheets is set). The status `done`,
// when given, is shown once the book is written (or found to have no sheets), before it
// is handed over, so that a failed write never follows a report's word of success.
// Throws std::runtime_error naming the file when it can't be written.
void show_workbook(Session& session, const workbook::Workbook& book, std::string_view done = {});

}  // namespace vok::talvero
