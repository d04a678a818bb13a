#pragma once
// The source-month audit: one month of the register checked straight from its monthly
// tables against the rules of Datos\reglas and the register's code catalogs (sex, active
// code, diagnosis type of activity codes, age). Each failure is one observation row; the
// observations go to a workbook with a title block. The register is only read: its two
// monthly tables are marked open while the audit reads them and closed again on every
// way out.

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/workbook/sheet.h"
#include "platform/workbook/table_pages.h"
#include "register/month_tables.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kNoObservations = "No se encontró observaciones en la información VOK";

// "Iniciar" of the dialog ccalidad: refuses a year below 2010 or above `current_year`
// with the import's texts (false, nothing runs), else calls `accepted` (when given; the
// dialog shows that it is working) and runs reglascc with the year and the month (1 to 12,
// 0 when none is chosen) as two digits.
bool ccalidad_iniciar(Session& session, int year, int month, int current_year,
                      const std::function<void()>& accepted = {});

// The audit of the month `lmes` ("00" to "12") of the year `lanno` (four digits). A
// missing voka<mm><yy>.dbf or vok1<mm><yy>.dbf of the register's data folder shows "No
// existe el archivo VOKA<mm><yy>.dbf" (or VOK1...) for up to 10 seconds and ends it.
void reglascc(Session& session, std::string_view lanno, std::string_view lmes);

// The checks and the output over the month's tables, marked open by the caller. Shows a
// box naming reglas, the rule's row and its text when a rule can't be applied, before any
// check; without observations, kNoObservations. Throws dbf::TableError when reglas or a
// catalog is missing or lacks a field.
void Auditar(Session& session, const reg::MonthFiles& files, std::string_view lanno, std::string_view lmes);

// Writes the table `table` as a new workbook of pages of at most a million rows (sheets
// "Hoja_1", ... unless `look` names them otherwise) and hands it to the spreadsheet
// application, or writes it to session.workbook_out. False when the desktop has no
// application to take it (its box shown).
bool Exportar_Excel(Session& session, const std::filesystem::path& table, const workbook::TablePagesLook& look = {});

// Frames a header band (rows hr1-hr2) and a body (rows br1-br2) over columns c1-c2 of
// `sheet`, as the list sheets are framed.
void LineasN(workbook::Sheet& sheet, int c1, int c2, int hr1, int hr2, int br1, int br2);

}  // namespace vok::talvero
