#include "talvero/reports/immunization/superseded/r_inmun_fto_b1_reshab.h"

#include "rule_tables/r_inmun_fto_b1_reshab.h"
#include "talvero/reports/immunization/formb/formb_report.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kSheet = "Form B - Niño";
constexpr uint32_t kFirstRow = 17, kColumns = 135;

class FormB1ByResidence final : public TemplateReport {
 public:
  explicit FormB1ByResidence(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override { return std::string("201_Reporte_Inmunizaciones_FtoB1"); }
  std::array<std::string_view, 2> extensions() const override { return {".XLS", ".XLSX"}; }
  void zero_counters() override { rows_.clear(); }
  // One row per residence code of the records under FilterCadResHab, named from dist. Every
  // rule asks for a slot holding one of the Form B vaccine codes and the rows without a count
  // are dropped, so the records without such a slot are passed over unread.
  void p_ReportesX() override {
    UnitPass pass;
    pass.level = 11;
    pass.sees = ListingSees::Counted;
    UnitRun run;
    run.named_captions = true;
    run.codes.assign(kFormBVaccineCodes.begin(), kFormBVaccineCodes.end());
    run.scope = ScopeTerms::AdministrativeOnly;
    run.sector = SectorTerms::None;
    rows_ = count_superseded(session_, run, {pass}, r_inmun_fto_b1_reshab_plan(), kColumns);
    std::erase_if(rows_, [](const UnitRow& row) { return row.total() == 0; });
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) override {
    const State& state = session_.state;
    workbook::Sheet& sheet = template_sheet(book, kSheet, state.arch_xls);
    write_unit_rows(sheet, rows_, kFirstRow, superseded_layout(15, 15, kColumns, 6), kSupersededCountFormat,
                    {.sorted = false, .trimmed = true});
    for (const uint32_t column : {3u, 40u, 110u}) {  // C, AN and DF
      sheet.set_text(6, column, state._cperiodo);
      sheet.set_text(7, column, ldescentidad);
    }
  }

 private:
  Session& session_;
  std::vector<UnitRow> rows_;
};

}  // namespace

const RulePlan& r_inmun_fto_b1_reshab_plan() {
  static const RulePlan plan = superseded_plan(rule_tables::r_inmun_fto_b1_reshab_name, rule_tables::r_inmun_fto_b1_reshab,
                                               kColumns, {59, 60, 62, 63, 84, 85, 87, 88, 109, 110, 112, 113});
  return plan;
}

void r_inmun_fto_b1_reshab(Session& session) {
  FormB1ByResidence report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
