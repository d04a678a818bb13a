/*
 * Carries a general report from the opening of its year table to the finished workbook, and
 * decides what makes two passes countable by one scan. Control goes from run() to
 * ProcesosPorNivel, which receives the report object itself; context_ carries titles, criteria and
 * workbook between them. The two catalog helpers bracket a pass, and both leave ladata selected.
 */
#include "talvero/reports/general/general_report.h"

#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_pass.h"
#include "talvero/framework/spreadsheet.h"

namespace vok::talvero {

RunCounts::CountKey RunCounts::key_of(Session& session, const RecordSelection& selection,
                                      const std::vector<AgeGroup>& groups) {
  const Settings& settings = session.state.settings;
  // The scope is left out of the key on purpose: a shared scan counts every establishment, so
  // passes that differ only in scope must compare equal.
  CountKey key{.terms = filter_terms(settings, SectorTerms::Chosen),
               .groups = groups,
               .establishments = selection.establishment_count()};
  // Terms compare position by position, so the period term has to keep the same place in every
  // key.
  key.terms.push_back(period_term(settings));
  return key;
}

// Reads no record: the visits come from the shared counts. shared_ must hold a value, which
// of_pass() checks before calling.
void RunCounts::show_reused(Session& session, const RecordSelection& selection, std::string_view of) const {
  PassProgress(session.ui, of, session.areas.area(kLadataArea).table().record_count())
      .show_visits(scope_visits(selection, shared_->counts));
}

void attended_service_activity_captions(workbook::Sheet& sheet, uint32_t last_activity_column) {
  sheet.set_text(7, 4, "TOTAL");
  sheet.merge({7, 4, 7, 5});
  sheet.set_text(7, 6, "ACUDEN AL SERVICIO");
  sheet.merge({7, 6, 7, 8});
  sheet.set_text(7, 9, "ACTIVIDADES");
  sheet.merge({7, 9, 7, last_activity_column});
}

void open_pass_catalogs(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  SetFilterX(session);
  opendbf(session, "tabetnia");
  opendbf(session, "mstrpers");
  xbase::WorkArea& records = areas.area(kLadataArea);
  records.relate(areas.area("mstrpers"), relation_key(TermRow::Staff));
  records.relate(areas.area("tabetnia"), relation_key(TermRow::Ethnicity));
  areas.select(kLadataArea);
}

void close_pass_catalogs(Session& session) {
  // establec goes too, and UnitRows is built from its table, so the pass's rows must be made
  // before this call.
  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) session.areas.close(alias);
  session.areas.select(kLadataArea);
}

GeneralReportRun::GeneralReportRun(Session& session, std::string_view creporte, std::string_view year_table)
    : session_(session), year_table_(year_table) {
  context_.creporte = std::string(creporte);
}

void GeneralReportRun::run() {
  if (!opendbf(session_, year_table_)) return;
  const AllTablesClosed closed(session_);

  ui::UserInterface& ui = session_.ui;
  ui.status("Abriendo aplicación Excel.");
  ui.clear_status();
  // Titles stay empty until begin_pass() finds a variant; the criteria line is set once here for
  // all passes.
  context_.ctitulo1.clear();
  context_.ctitulo2.clear();
  context_.ccriterio = f_DescCriterio(session_);
  context_.chojan = 0;
  ui.status("Preparando la tabla del reporte");
  ProcesosPorNivel(session_, *this);
  session_.areas.close(kLadataArea);
  session_.areas.close_all();
  show_workbook(session_, context_.oexcel, kReportDone);
}

}  // namespace vok::talvero
