#include "talvero/reports/general/attendance_report.h"

#include <fmt/format.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "talvero/framework/age_group_set.h"
#include "talvero/framework/level_driver.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_pass.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/report_context.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/attendance_count.h"
#include "talvero/reports/general/attendance_rows.h"

namespace vok::talvero {
namespace {

// The groups of the chosen set in ascending eta_cod.
std::vector<AgeGroup> load_age_groups(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  const int selected = areas.current_number();
  opendbf(session, "etareo");
  xbase::WorkArea& etareo = areas.current();
  std::vector<AgeGroup> groups;
  for (const AgeGroupRow& row : read_age_group_set(etareo, session.state.settings._vmgrupoetareo))
    groups.push_back({fmt::format("{:02}", row.eta_cod), std::string(dbf::trim(row.eta_desc)), row.eta_ed_ini,
                      row.eta_ed_fin});
  areas.close(etareo.number());
  areas.select(selected);
  return groups;
}

// The variant of `variants` whose creporte is `creporte`; null for none.
const AttendanceVariant* find_variant(std::span<const AttendanceVariant> variants, std::string_view creporte) {
  for (const AttendanceVariant& v : variants)
    if (v.creporte == creporte) return &v;
  return nullptr;
}

class AttendanceReport final : public GeneralReport {
 public:
  AttendanceReport(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants)
      : session_(session), variant_(find_variant(variants, creporte)) {
    context_.creporte = std::string(creporte);
  }

  void run();
  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  // What decides the counts apart from the scope: the period, the filters of f_Validado
  // and the age groups; the establishments are numbered by establec's rows.
  struct CountKey {
    std::vector<RecordTerm> terms;
    std::vector<AgeGroup> groups;
    uint32_t establishments = 0;
    bool operator==(const CountKey&) const = default;
  };
  // A scan's counts for every establishment, kept for the passes after it.
  struct SharedCounts {
    CountKey key;
    EstablishmentCounts counts;
  };

  void pass(const AttendanceVariant& variant);
  void count(const AttendanceVariant& variant, WorkTable& trabajo, const std::vector<AgeGroup>& groups);

  Session& session_;
  const AttendanceVariant* variant_;  // null when the menu passed no variant of the report
  ReportContext context_;
  std::optional<SharedCounts> shared_;
};

void AttendanceReport::run() {
  if (!opendbf(session_, "VOK")) return;
  const AllTablesClosed closed(session_);

  ui::UserInterface& ui = session_.ui;
  ui.status("Abriendo aplicación Excel.");
  ui.clear_status();
  context_.ctitulo1.clear();
  context_.ctitulo2.clear();
  context_.ccriterio = f_DescCriterio(session_);
  context_.chojan = 0;
  ui.status("Preparando la tabla del reporte");
  ProcesosPorNivel(session_, *this);
  session_.areas.close(kLadataArea);
  session_.areas.close_all();
  ui.status("Listo....");
  show_workbook(session_, context_.oexcel);
}

void AttendanceReport::p_ReportesX(int cpresenta) {
  if (variant_ == nullptr) return;
  context_.ctitulo1 = std::string(variant_->titulo1);
  context_.ctitulo2 = std::string(variant_->titulo2);
  context_.cpresenta = cpresenta;
  pass(*variant_);
}

void AttendanceReport::ExcelHead_Adicionales() {
  workbook::Sheet& sheet = *context_.xlsheet;
  if (variant_->rules.extramural) {  // a sheet is written only in a pass of a variant
    sheet.set_text(7, 2, "ATENCIONES EXTRAMURALES");
    sheet.merge({7, 2, 7, 4});
    return;
  }
  sheet.set_text(7, 2, "ATENDIDOS");
  sheet.merge({7, 2, 7, 4});
  sheet.set_text(7, 5, "ATENCIONES");
  sheet.merge({7, 5, 7, 7});
}

void AttendanceReport::pass(const AttendanceVariant& v) {
  xbase::WorkAreas& areas = session_.areas;
  SetFilterX(session_);
  opendbf(session_, "tabetnia");
  opendbf(session_, "mstrpers");
  if (!v.catalog.empty()) opendbf(session_, v.catalog);
  areas.select(kLadataArea);
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("mstrpers"), relation_key(TermRow::Staff));
  ladata.relate(areas.area("tabetnia"), relation_key(TermRow::Ethnicity));
  if (!v.catalog.empty()) ladata.relate(areas.area(v.catalog), v.rules.code);

  std::vector<std::string> counters = {"col01", "col02", "col03"};
  if (!v.rules.extramural) counters.insert(counters.end(), {"col04", "col05", "col06"});
  WorkTable trabajo({"codigo", "descrip"}, counters);
  context_.lcampos = {{"descrip", std::string(v.caption), 50}};
  if (v.rules.extramural) {
    context_.lcampos.insert(context_.lcampos.end(),
                            {{"col01", "TOTAL", 10}, {"col02", "MASCULINO", 10}, {"col03", "FEMENINO", 10}});
  } else {
    for (int measure = 0; measure < 2; ++measure) {
      const int first = measure * 3 + 1;
      context_.lcampos.insert(context_.lcampos.end(), {{fmt::format("col{:02}", first), "TOTAL", 10},
                                                       {fmt::format("col{:02}", first + 1), "MASCULINO", 10},
                                                       {fmt::format("col{:02}", first + 2), "FEMENINO", 10}});
    }
  }
  const std::vector<AgeGroup> groups =
      v.rules.rows == RowKind::AgeGroup ? load_age_groups(session_) : std::vector<AgeGroup>{};

  count(v, trabajo, groups);

  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  if (!v.catalog.empty()) areas.close(v.catalog);
  areas.select(kLadataArea);

  // Each total is the sum of its sexes.
  for (uint32_t i = 0; i < trabajo.size(); ++i) {
    std::vector<int64_t>& c = trabajo.row(i).counters;
    for (size_t total = 0; total + 2 < c.size(); total += 3) c[total] = c[total + 1] + c[total + 2];
  }
  SendExcel(session_, context_, trabajo, *this);
}

void AttendanceReport::count(const AttendanceVariant& v, WorkTable& trabajo, const std::vector<AgeGroup>& groups) {
  const RecordSelection selection(session_);
  const AttendanceRows rows(session_, v, context_.cpresenta, selection, groups);
  const std::string_view of = v.rules.extramural ? ". de " : " de ";
  const Settings& settings = session_.state.settings;
  CountKey key{.terms = filter_terms(settings, SectorTerms::Chosen),
               .groups = groups,
               .establishments = selection.establishment_count()};
  key.terms.push_back(period_term(settings));

  // A scope of establishments takes its counts from the first such scan of the run, which
  // counted the records of every establishment.
  const bool by_establishment = selection.scope_by_establishment();
  if (by_establishment && shared_ && shared_->key == key) {
    PassProgress(session_.ui, of, session_.areas.area(kLadataArea).table().record_count())
        .show_visits(rows.visits(shared_->counts));
    rows.fill(trabajo, shared_->counts);
    return;
  }
  EstablishmentCounts counts = count_records(session_, selection, v.rules, groups, of, by_establishment);
  rows.fill(trabajo, counts);
  // An age in no group was shown within this pass's visits; a later pass shows its own.
  if (by_establishment && !counts.unplaced_age()) shared_.emplace(SharedCounts{std::move(key), std::move(counts)});
}

}  // namespace

void run_attendance_report(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants) {
  AttendanceReport(session, creporte, variants).run();
}

}  // namespace vok::talvero
