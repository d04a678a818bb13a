/*
 * Counts doses per unit under one of two rule tables and writes them into the template of the same
 * era. The year in which the period ends decides the template, plan and column count, and the
 * three have to agree. p_ReportesX fills rows_, which SendExcelX then lays out by the year read
 * again from the session, so the period must not change between them.
 */
#include "talvero/reports/immunization/superseded/r_inmun_fto_b2.h"

#include "rule_tables/r_inmun_fto_b2_2013.h"
#include "rule_tables/r_inmun_fto_b2_2014.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kSheet = "Form B - MER y otros";
constexpr uint32_t kFirstRow = 17;

// The end of the period decides for the whole report: one running from December 2013 to January
// 2014 ends in 2014 and takes 80 columns, its December records included.
bool early_era(int year) { return year <= 2013; }
uint32_t era_columns(int year) { return early_era(year) ? 83 : 80; }

// The passes of the scope: levels 2 and 6 list the units under the full filter, the others
// every unit with a record anywhere in the year within the scope's codes; establishment rows
// are recoded at a DISA or a Red. No pass at the scopes of usual residence.
std::vector<UnitPass> b2_passes(const State& state) {
  const int n = state.settings._vmnivel;
  std::vector<UnitPass> passes;
  // Without passes count_superseded returns no rows, so at these scopes only the headings are
  // written.
  if (n >= 9) return passes;
  for (const int level : presentation_levels(n, state._cnivelactual)) {
    UnitPass p;
    p.level = level;
    p.listing = scope_listing(state, level);
    p.sees = level == 2 || level == 6 ? ListingSees::FilterCad : ListingSees::YearTable;
    // Set from the level of the scope, not of the pass, so the passes of one scope carry the same
    // value.
    p.recode_establishments = n == 2 || n == 3;
    passes.push_back(p);
  }
  return passes;
}

class FormB2 final : public TemplateReport {
 public:
  explicit FormB2(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    return std::string(early_era(year) ? "201_Reporte_Inmunizaciones_FtoB22013" : "201_Reporte_Inmunizaciones_FtoB22014");
  }
  void zero_counters() override { rows_.clear(); }
  void p_ReportesX() override {
    UnitRun run;
    run.indented_captions = true;
    rows_ = count_superseded(session_, run, b2_passes(session_.state), r_inmun_fto_b2_plan(year()), era_columns(year()));
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override {
    const State& state = session_.state;
    workbook::Sheet& sheet = template_sheet(book, kSheet, state.arch_xls);
    write_unit_rows(sheet, rows_, kFirstRow, superseded_layout(15, 15, era_columns(year()), 6), kSupersededCountFormat,
                    {.sorted = true, .trimmed = true});
    for (const uint32_t column : {3u, 52u}) {  // C and AZ
      sheet.set_text(6, column, state._cperiodo);
      sheet.set_text(7, column, ldescentidad);
    }
    sheet.set_text(9, 1, ccriterio);
    sheet.set_text(9, 45, ccriterio);  // AS
  }

 private:
  // template_name gets its year as an argument, while the plan and the column count use this one.
  int year() const { return session_.state.settings._vmfechafin.year(); }

  Session& session_;
  std::vector<UnitRow> rows_;
};

}  // namespace

const RulePlan& r_inmun_fto_b2_plan(int year) {
  // Both plans are built on the first call, whatever the year, so a table that fails its check
  // throws for reports of either era.
  static const RulePlan early =
      superseded_plan(rule_tables::r_inmun_fto_b2_2013_name, rule_tables::r_inmun_fto_b2_2013, era_columns(2013));
  static const RulePlan late =
      superseded_plan(rule_tables::r_inmun_fto_b2_2014_name, rule_tables::r_inmun_fto_b2_2014, era_columns(2014));
  return early_era(year) ? early : late;
}

void r_inmun_fto_b2(Session& session) {
  FormB2 report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
