/*
 * Counts the period's records for all sheets of the zoonosis format at once and writes them sheet
 * by sheet. The year of the period end picks the rule plan, the template and the sheet maps, and
 * these three must belong to the same format. r_zoonosis_rabia either hands the work to r_form or
 * runs a Zoonosis object through run_template_report, with counts_ carrying the totals from
 * p_ReportesX to SendExcelX.
 */
#include "talvero/reports/programmes/communicable/r_zoonosis_rabia.h"

#include <optional>
#include <string>

#include "rule_tables/peste_ponzonosos.h"
#include "rule_tables/zoo_rabia_2014.h"
#include "rule_tables/zoo_rabia_2018.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/forms/r_form.h"
#include "talvero/reports/programmes/communicable/zoonosis_sheets.h"
#include "talvero/reports/template/plan_totals.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr int kFirstYear = 2014;
// Used for both the rules and the template name; zoonosis_sheet_maps tests the same year with its
// own 2018, so the two must change together.
constexpr int kFormat2018 = 2018;

// The rabies table of a format with the plague and venomous-animal table, as one plan.
RulePlan format_plan(std::string_view name, std::string_view rabies) {
  RuleTable table = RuleTable::parse(name, rabies);
  RuleTable shared = RuleTable::parse(rule_tables::peste_ponzonosos_name, rule_tables::peste_ponzonosos);
  // With the shared rules appended, one count() fills the rabies, plague and venomous-animal
  // counters together.
  table.rules.insert(table.rules.end(), shared.rules.begin(), shared.rules.end());
  return RulePlan(table);
}

const RulePlan& zoonosis_rules(int year) {
  // Both plans are built at the first call, whatever the year, so an error in either table shows
  // up even when the other format is wanted.
  static const RulePlan k2014 = format_plan(rule_tables::zoo_rabia_2014_name, rule_tables::zoo_rabia_2014);
  static const RulePlan k2018 = format_plan(rule_tables::zoo_rabia_2018_name, rule_tables::zoo_rabia_2018);
  return year >= kFormat2018 ? k2018 : k2014;
}

class Zoonosis final : public TemplateReport {
 public:
  Zoonosis(Session& session, int year) : session_(session), year_(year), counts_(zoonosis_rules(year)) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < kFirstYear) return std::nullopt;
    return year >= kFormat2018 ? "401_Zoonosis_Fto2018_Rabia" : "401_Zoonosis_Fto2014_Rabia";
  }
  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  void zero_counters() override { counts_.zero(); }
  void p_ReportesX() override {
    counts_.count(session_);
    session_.areas.area(kLadataArea).clear_filter();
  }
  // The entity heading comes from state._centinombre, so the entity text passed in stays unnamed;
  // the plague report writes the passed text instead.
  void SendExcelX(workbook::Workbook& book, std::string_view, std::string_view ccriterio) override {
    const State& state = session_.state;
    const std::string fecha = run_date_text(today());
    const HeaderTexts header{state._cperiodo, state._centinombre, ccriterio, fecha};
    for (const SheetMap& map : zoonosis_sheet_maps(year_))
      write_sheet_map(template_sheet(book, map.sheet, state.arch_xls), map, header,
                      [&](std::string_view cell) { return counts_(cell); });
  }

 private:
  Session& session_;
  int year_;          // of the period end: the format
  PlanTotals counts_;  // zoo_rabia, zoo_rabia_silv, peste_act and PONZOÑOSOS_ACT
};

}  // namespace

std::string_view zoo_rabia_2014_rules() { return rule_tables::zoo_rabia_2014; }
std::string_view zoo_rabia_2018_rules() { return rule_tables::zoo_rabia_2018; }
std::string_view peste_ponzonosos_rules() { return rule_tables::peste_ponzonosos; }

void r_zoonosis_rabia(Session& session) {
  const Settings& s = session.state.settings;
  const int year = s._vmfechafin.year();
  // Earlier periods are counted by the rule engine into the rule-cell table.
  if (s._vmfechaini.year() == year && year < kFirstYear) {
    // Reached only when the period starts and ends in the same year before 2014. A period from
    // 2012 to 2013 goes on to Zoonosis, whose template_name gives nothing for 2013.
    session.state.arch_xls.clear();
    r_form(session, "401");
    return;
  }
  Zoonosis report(session, year);
  run_template_report(session, report);
}

}  // namespace vok::talvero
