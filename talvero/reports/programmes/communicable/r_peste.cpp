/*
 * Counts the period's records with the plague part of a rule table it shares with the zoonosis
 * report, and fills one sheet of a template. r_peste passes a Plague object to
 * run_template_report, whose callbacks name the template, zero the counters, count and write. The
 * counters live in peste_act_ between p_ReportesX and SendExcelX, and the shared sheet map decides
 * which counter goes to which cell.
 */
#include "talvero/reports/programmes/communicable/r_peste.h"

#include <algorithm>
#include <optional>
#include <string>

#include "rule_tables/peste_ponzonosos.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/communicable/zoonosis_sheets.h"
#include "talvero/reports/template/plan_totals.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr int kFirstYear = 2012;

// The zoonosis report's plague rules: those of its shared table that count into peste_act.
const RulePlan& plague_rules() {
  static const RulePlan plan = [] {
    RuleTable table = RuleTable::parse(rule_tables::peste_ponzonosos_name, rule_tables::peste_ponzonosos);
    // A single target outside peste_act_ removes the whole rule, so one that also counts into
    // another array takes no part here; a rule without targets would stay.
    std::erase_if(table.rules, [](const CountingRule& rule) {
      return std::any_of(rule.targets.begin(), rule.targets.end(),
                         [](const std::string& t) { return !t.starts_with("peste_act_"); });
    });
    return RulePlan(table);
  }();
  return plan;
}

class Plague final : public TemplateReport {
 public:
  explicit Plague(Session& session) : session_(session), peste_act_(plague_rules()) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < kFirstYear) return std::nullopt;
    return std::string("401_Zoonosis_Fto2014_Rabia");
  }
  void zero_counters() override { peste_act_.zero(); }
  void p_ReportesX() override {
    peste_act_.count(session_);
    session_.areas.area(kLadataArea).clear_filter();
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override {
    // zoonosis_sheet_maps builds its plague sheet from the same peste() function, so moving a cell
    // there changes both reports.
    const SheetMap& map = peste_sheet_map();
    const std::string fecha = run_date_text(today());
    write_sheet_map(template_sheet(book, map.sheet, session_.state.arch_xls), map,
                    {session_.state._cperiodo, ldescentidad, ccriterio, fecha},
                    [&](std::string_view cell) { return peste_act_(cell); });
  }

 private:
  Session& session_;
  PlanTotals peste_act_;
};

}  // namespace

void r_peste(Session& session) {
  Plague report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
