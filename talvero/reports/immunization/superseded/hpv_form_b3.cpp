#include "talvero/reports/immunization/superseded/hpv_form_b3.h"

#include "talvero/framework/level_driver.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kSheet = "Form B - VPH";
constexpr uint32_t kFirstRow = 16, kColumns = 3;

// The pass of `level` with the scope as it stands: Reds other than "00" of the DISA,
// Microreds other than "00" of the Red, establishments of the Microred (of the district at
// scope level 8), provinces of the department, districts of the province.
UnitPass hpv_pass(const State& state, int level) {
  UnitPass p;
  p.level = level;
  p.sees = level == 2 || level == 6 ? ListingSees::FilterCad : ListingSees::YearTableUntilFirstRow;
  UnitListing& l = p.listing;
  switch (level) {
    case 3: l.disa = state._cdisa, l.red_assigned = true; break;
    case 4: l.disa = state._cdisa, l.red = state._cred, l.mic_assigned = true; break;
    case 5:
      if (state.settings._vmnivel == 8)
        l.dpto = state._cdpto, l.prov = state._cprov, l.dist = state._cdist;
      else
        l.disa = state._cdisa, l.red = state._cred, l.mic = state._cmred;
      break;
    case 7: l.dpto = state._cdpto; break;
    case 8: l.dpto = state._cdpto, l.prov = state._cprov; break;
    default: break;
  }
  return p;
}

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
    write_unit_rows(sheet, rows_, kFirstRow, superseded_layout(15, 20, kColumns, 20), kSupersededCountFormat,
                    {.sorted = false, .trimmed = true});
    sheet.set_text(6, 3, state._cperiodo);
    sheet.set_text(7, 3, ldescentidad);
    sheet.set_text(9, 1, ccriterio);
    if (extramural_) sheet.set_text(3, 9, "VACUNACIÓN EXTRAMURAL");
  }

 private:
  Session& session_;
  const RulePlan& plan_;
  bool extramural_;
  std::vector<UnitRow> rows_;
};

}  // namespace

std::vector<UnitPass> hpv_form_b3_passes(State& state) {
  const ScopeKeeper keep(state);
  std::vector<UnitPass> passes;
  const auto add = [&](int level) { passes.push_back(hpv_pass(state, level)); };
  switch (state.settings._vmnivel) {
    case 1: add(state._cnivelactual == "G" ? 6 : 2); break;
    case 2:
      add(3);
      state.settings._vmnivel = 3, state._cred = "00";
      add(4);
      state.settings._vmnivel = 4, state._cmred = "00";
      add(5);
      break;
    case 3:
      add(4);
      state.settings._vmnivel = 4, state._cmred = "00";
      add(5);
      break;
    case 4: case 5: case 8: add(5); break;
    case 6: add(7); break;
    case 7: add(8); break;
    default: break;
  }
  return passes;
}

void run_hpv_form_b3(Session& session, const RulePlan& plan, bool extramural) {
  HpvFormB3 report(session, plan, extramural);
  run_template_report(session, report);
}

}  // namespace vok::talvero
