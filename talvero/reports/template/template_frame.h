#pragma once
// The frame every template report follows: the period within one year, the template chosen
// by that year and looked up in Plantillas\, one pass over the filtered year table, and a
// new workbook made from the template that receives the heading texts and the counts.
//
// Main part: arch_xls emptied; years of _vmfechaini and _vmfechafin differ: "El periodo de
// fechas debe corresponder al mismo Año"; the year of _vmfechafin before the report's first:
// "El reporte NO esta disponible para el <yyyy>"; each missing template candidate: "No
// existe el archivo <name><ext>" (the first even when the second exists; both missing ends
// the report); these stay up to 10 seconds. Then the counters are zeroed, "Procesando ...",
// AbrirBD with the report's year table (false ends the report), the pass, ladata closed,
// and the presentation: "Abriendo aplicación Excel.", the criteria line, "Preparando la
// tabla del reporte", the cells written into the template's copy, every table closed, the
// workbook written, "Listo....", the workbook handed to the spreadsheet application.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/date.h"
#include "platform/workbook/workbook.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// What a template report supplies to the frame.
class TemplateReport {
 public:
  virtual ~TemplateReport() = default;

  // The template's base name for the year of the period end; nullopt when the year lies
  // before the report's first template year.
  virtual std::optional<std::string> template_name(int year) const = 0;
  // The extensions tried, in order (most reports ".XLT" then ".XLTX"); an empty one is none.
  virtual std::array<std::string_view, 2> extensions() const { return {".XLT", ".XLTX"}; }
  // False for a report whose period may span two years (the year table of its start is read).
  virtual bool one_year() const { return true; }
  // The year table the pass reads ("vok" for most).
  virtual std::string_view year_table() const { return "vok"; }
  // The sheets the template of the year must hold: one that lacks one is told, naming the
  // file and the sheet, and no workbook is made. Empty: SendExcelX looks for its own.
  virtual std::vector<std::string_view> template_sheets(int /*year*/) const { return {}; }

  // Zeroes the counters (and makes the work table) before the pass.
  virtual void zero_counters() = 0;
  // The counting pass over ladata, open with FilterCad and its relations.
  virtual void p_ReportesX() = 0;
  // What the sheet reads besides the counters, built once the criteria line is known (a
  // second year table, say); false ends the report without a workbook.
  virtual bool prepare_sheet() { return true; }
  // Fills the new workbook made from the template: heading texts, counts, run date.
  // `ccriterio` is the criteria line, `ldescentidad` the entity name.
  virtual void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) = 0;
};

// Runs the frame for `report`.
void run_template_report(Session& session, TemplateReport& report);

// The template file found in Plantillas\ (name and extension); nullopt when neither
// candidate is there, each missing one said ("No existe el archivo <name><ext>", 10 seconds).
std::optional<std::string> find_template(Session& session, const std::string& base,
                                         const std::array<std::string_view, 2>& extensions);

// The day of the run as reports write it, month first: 5 March 2019 is "03/05/2019".
std::string run_date_text(dbf::Date today);
// Today's local date.
dbf::Date today();

// The sheet `name` of `book`; throws std::runtime_error naming the template and the sheet
// when the template has no such sheet.
workbook::Sheet& template_sheet(workbook::Workbook& book, std::string_view name, std::string_view template_file);

}  // namespace vok::talvero
