#pragma once
// The export of the observed records to the workbook observados.xls in the program folder.

#include <filesystem>
#include <string_view>

#include "platform/dbf/date.h"
#include "platform/dbf/table.h"
#include "platform/workbook/xls_writer.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kObservadosFileName = "observados.xls";

// The sheet of the export: A1 "PELMORA - TEKAR", A2 the line naming the checked variables,
// A3 "FECHA DE IMPRESION: " + `today` as dd-mm-yyyy, an empty fourth row, then a row of
// the table's field names (lower case) and one row per live row of `observed`: numbers as
// numbers, text decoded from the table's code page with its trailing blanks removed, blank
// text as an empty cell. Each column is a character wider than its field or its heading,
// whichever is wider.
workbook::PlainSheet observados_sheet(const dbf::Table& observed, dbf::Date today);

// Writes the observed-records table at `observed` as <_pathraiz>/observados.xls (replacing
// an earlier one) with today's date, and hands it to the spreadsheet application; when
// none opens it, says so with the message for a missing spreadsheet application.
// Throws dbf::TableError or std::runtime_error naming the file that can't be read or written.
void export_observados(Session& session, const std::filesystem::path& observed);

}  // namespace vok::talvero
