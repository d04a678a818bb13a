/*
 * Takes a template report from its period checks to the finished workbook, with helpers that find
 * the template, give dates and fetch a sheet. run_template_report starts reading the template on a
 * second thread, lets the report zero its counters and count over ladata, then takes the workbook,
 * checks its sheets and has the report fill it. The steps share the session's state and the report
 * object, so their order matters. A refusal by the frame itself shows a message, sets ended_early
 * and returns without a workbook.
 */
#include "talvero/reports/template/template_frame.h"

#include <fmt/format.h>

#include <ctime>
#include <future>
#include <stdexcept>

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/workbook/template_reader.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/spreadsheet.h"

namespace vok::talvero {
namespace {

// How long the frame's refusals stay up; a key or a click ends the wait sooner.
constexpr int kRefusalSeconds = 10;

}  // namespace

std::optional<std::string> find_template(Session& session, const std::string& base,
                                         const std::array<std::string_view, 2>& extensions) {
  for (const std::string_view ext : extensions) {
    if (ext.empty()) continue;
    const std::string file = base + std::string(ext);
    if (files::path_exists(files::resolve(session.state._pathraiz / "Plantillas" / file))) return file;
    session.ui.status_wait("No existe el archivo " + file, kRefusalSeconds);
  }
  return std::nullopt;
}

std::string run_date_text(dbf::Date d) { return fmt::format("{:02}/{:02}/{:04}", d.month(), d.day(), d.year()); }

dbf::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 119 and 2 become the year 2019 and month 3.
  return dbf::Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

workbook::Sheet& template_sheet(workbook::Workbook& book, std::string_view name, std::string_view template_file) {
  workbook::Sheet* sheet = book.find_sheet(name);
  if (sheet == nullptr)
    throw std::runtime_error(fmt::format("La plantilla {} no tiene la hoja {}", template_file, name));
  return *sheet;
}

void run_template_report(Session& session, TemplateReport& report) {
  State& state = session.state;
  ui::UserInterface& ui = session.ui;
  state.arch_xls.clear();
  const Settings& s = state.settings;
  if (report.one_year() && s._vmfechaini.year() != s._vmfechafin.year()) {
    ui.status_wait("El periodo de fechas debe corresponder al mismo Año", kRefusalSeconds);
    session.ended_early = true;
    return;
  }
  // The end of the period decides the template, which matters when one_year() is false and the two
  // years differ.
  const int year = s._vmfechafin.year();
  const std::optional<std::string> base = report.template_name(year);
  if (!base) {
    ui.status_wait(fmt::format("El reporte NO esta disponible para el {:04}", year), kRefusalSeconds);
    session.ended_early = true;
    return;
  }
  const std::optional<std::string> file = find_template(session, *base, report.extensions());
  if (!file) {
    session.ended_early = true;
    return;
  }
  state.arch_xls = *file;

  // PresentaExcel works on the template's copy, never the template itself. It is read on a
  // thread of its own while the pass runs; what reading it throws comes out where it is used.
  std::future<workbook::Workbook> template_copy =
      std::async(std::launch::async, [path = files::resolve(state._pathraiz / "Plantillas" / state.arch_xls)] {
        return workbook::read_workbook(path);
      });

  const AllTablesClosed closed(session);
  report.zero_counters();
  ui.status("Procesando ...");
  // Returning here still waits for the reading thread, because the destructor of a future made
  // with std::launch::async blocks until its task ends.
  if (!AbrirBD(session, report.year_table())) return;
  report.p_ReportesX();
  session.areas.close(kLadataArea);

  ui.status("Abriendo aplicación Excel.");
  workbook::Workbook book = template_copy.get();
  ui.clear_status();
  // The sheets are checked before SendExcelX writes anything, so a template that lacks one ends
  // the report with no half-filled workbook shown.
  for (const std::string_view sheet : report.template_sheets(year)) {
    if (book.find_sheet(sheet) != nullptr) continue;
    ui.status_wait(fmt::format("La plantilla {} no tiene la hoja {}", state.arch_xls, sheet), kRefusalSeconds);
    session.ended_early = true;
    return;
  }
  const std::string ccriterio = f_DescCriterio(session);
  if (!report.prepare_sheet()) return;
  ui.status("Preparando la tabla del reporte");
  report.SendExcelX(book, state._centinombre, ccriterio);
  session.areas.close_all();
  show_workbook(session, book, kReportDone);
}

}  // namespace vok::talvero
