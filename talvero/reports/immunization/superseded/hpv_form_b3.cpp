/*
 * Counts HPV doses per unit and writes them into one template for two editions, which differ here
 * in the plan passed in and one heading. p_ReportesX fills rows_ and SendExcelX reads it, so the
 * count has to run before the writing.
 */
#include "talvero/reports/immunization/superseded/hpv_form_b3.h"

#include "talvero/reports/immunization/superseded/superseded_form.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kSheet = "Form B - VPH";
constexpr uint32_t kFirstRow = 16, kColumns = 3;

class HpvFormB3 final : public TemplateReport {
 public:
  HpvFormB3(Session& session, const RulePlan& plan, bool extramural)
      : session_(session), plan_(plan), extramural_(extramural) {}

  std::optional<std::string> template_name(int) const override { return std::string("201_Reporte_Inmunizaciones_FtoB3"); }
  void zero_counters() override { rows_.clear(); }
  void p_ReportesX() override {
    UnitRun run;
    run.named_captions = true;
    run.codes = {"90649", "Z258"};
    rows_ = count_superseded(session_, run, hpv_form_b3_passes(session_.state), plan_, kColumns);
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override {
    const State& state = session_.state;
    workbook::Sheet& sheet = template_sheet(book, kSheet, state.arch_xls);
    // Four caption columns precede the counters in the layout, so the three doses take its fifth
    // to seventh columns.
    write_unit_rows(sheet, rows_, kFirstRow, superseded_layout(15, 20, kColumns, 20), kSupersededCountFormat,
                    {.sorted = false, .trimmed = true});
    sheet.set_text(6, 3, state._cperiodo);
    sheet.set_text(7, 3, ldescentidad);
    sheet.set_text(9, 1, ccriterio);
    if (extramural_) sheet.set_text(3, 9, "VACUNACIÓN EXTRAMURAL");
  }

 private:
  Session& session_;
  // Held by reference, so the caller's plan has to outlive the report.
  const RulePlan& plan_;
  bool extramural_;
  std::vector<UnitRow> rows_;
};

}  // namespace

std::vector<UnitPass> hpv_form_b3_passes(State& state) {
  // FilterCad reaches only the single pass of scope level 1; levels 2 to 8 list by the year table
  // until the first row, and any other level gives no pass and so no rows.
  return lowered_scope_passes(state, ListingSees::FilterCad, ListingSees::YearTableUntilFirstRow);
}

void run_hpv_form_b3(Session& session, const RulePlan& plan, bool extramural) {
  HpvFormB3 report(session, plan, extramural);
  run_template_report(session, report);
}

}  // namespace vok::talvero
