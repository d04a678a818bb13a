#pragma once
// Finished workbooks: written as a new book under Temp\ and handed to the desktop's
// spreadsheet application, or written where the session says (the headless driver).

#include <string_view>

#include "platform/workbook/workbook.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kSpreadsheetTitle = "VOK Reportes v4";
inline constexpr std::string_view kNoSpreadsheet =
    "No se puede procesar el archivo porque no tiene la aplicación\rMicrosoft Excel instalada en su computador.";

// The missing-spreadsheet box: stop icon, kSpreadsheetTitle, the two lines of kNoSpreadsheet.
void say_no_spreadsheet(ui::UserInterface& ui);

// Writes `book` to session.workbook_out when it is set; otherwise to the next free
// "Libro<n>.xlsx" of the program's Temp\ folder (made when missing), which is handed to
// the spreadsheet application; when none takes it, the missing-spreadsheet box. A book
// without sheets is not written.
// Throws std::runtime_error naming the file when it can't be written.
void show_workbook(Session& session, const workbook::Workbook& book);

}  // namespace vok::talvero
