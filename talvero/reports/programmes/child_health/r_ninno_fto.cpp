/*
 * Counts care records into an array of counters and writes them to the template sheet, with the
 * year of the period end choosing the rules, template and layout. Each era's rule table is parsed
 * once and turned into a plan; p_ReportesX ties the plan's targets to counters and runs the
 * counting pass. The era to 2014 also needs prepare_sheet to fetch a separate tally before
 * SendExcelX writes. In the later eras SendExcelX copies the ninno array through the sheet map.
 */
#include "talvero/reports/programmes/child_health/r_ninno_fto.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_ninno_fto_2014.h"
#include "rule_tables/r_ninno_fto_2016.h"
#include "rule_tables/r_ninno_fto_2018.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/child_health/format_301.h"
#include "talvero/reports/programmes/child_health/ninno_sheet_map.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

enum class Era { To2014, From2015, From2018 };

// The boundary at 2018 must agree with the one in NinnoSheetMap::for_year, or counts made under
// one era's numbering would be written through the other's map.
Era era_of(int year) {
  if (year >= 2015 && year <= 2017) return Era::From2015;
  if (year >= 2018) return Era::From2018;
  return Era::To2014;
}

// The attended and attentions rows of the era to 2014: age code and sheet row.
struct AgeRow {
  std::string_view codigo;
  uint32_t sheet_row;
};
// The position in this array is also the first index of atd_atc_, and the code is the end of the
// target names: "52_61" serves n_atd_52_61 and n_atc_52_61. Sheet rows are listed one by one
// because they skip 148.
constexpr AgeRow kAgeRows[] = {{"0_28", 145}, {"29_51", 146}, {"52_61", 147}, {"101_104", 149}, {"105_111", 150}};
constexpr uint32_t kAttendedColumn = 4, kAttentionsColumn = 10;

// The first call parses all three tables, not just the one asked for, so a bad table of one era
// makes the report fail for every era.
const RuleTable& parsed(Era era) {
  static const RuleTable to_2014 = RuleTable::parse(rule_tables::r_ninno_fto_2014_name, rule_tables::r_ninno_fto_2014);
  static const RuleTable from_2015 = [] {
    RuleTable t = RuleTable::parse(rule_tables::r_ninno_fto_2016_name, rule_tables::r_ninno_fto_2016);
    // Any year of the era would do here, as 2015 to 2017 share one map.
    check_rules_reach_sheet(t, NinnoSheetMap::for_year(2016));
    return t;
  }();
  static const RuleTable from_2018 = [] {
    RuleTable t = RuleTable::parse(rule_tables::r_ninno_fto_2018_name, rule_tables::r_ninno_fto_2018);
    check_rules_reach_sheet(t, NinnoSheetMap::for_year(2018));
    return t;
  }();
  switch (era) {
    case Era::To2014: return to_2014;
    case Era::From2015: return from_2015;
    case Era::From2018: break;
  }
  return from_2018;
}

// As in parsed(), the first call builds the plans of all eras and later calls only pick one.
const RulePlan& plan_of(Era era) {
  static const RulePlan to_2014(parsed(Era::To2014));
  static const RulePlan from_2015(parsed(Era::From2015));
  static const RulePlan from_2018(parsed(Era::From2018));
  switch (era) {
    case Era::To2014: return to_2014;
    case Era::From2015: return from_2015;
    case Era::From2018: break;
  }
  return from_2018;
}

// Holds the counters of one run. The era is fixed at construction from the session's period end,
// so the session must be set up before and must outlive the object. SendExcelX reads what
// p_ReportesX and prepare_sheet have left here.
class ChildHealthFormat final : public TemplateReport {
 public:
  explicit ChildHealthFormat(Session& session)
      : session_(session), era_(era_of(session.state.settings._vmfechafin.year())) {}

  std::optional<std::string> template_name(int year) const override { return std::string(r_ninno_fto_template(year)); }
  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  void zero_counters() override {
    ninno_.fill(0);
    atd_atc_ = {};
    tally_.clear();
  }
  void p_ReportesX() override;
  bool prepare_sheet() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  // Uses the same row-by-row layout as the sheet map and checks no bounds; its cells come from
  // checked rule targets or from the map itself.
  double& ninno(NinnoCell c) { return ninno_[static_cast<size_t>((c.row - 1) * kNinnoColumns + c.col - 1)]; }
  // Where each target of the era's plan counts: a ninno cell, or an attended / attentions
  // counter of an age row (index 2 * row + 0 or 1).
  std::vector<double*> counters(const RulePlan& plan);
  void sheet_to_2014(workbook::Sheet& sheet, std::string_view ldescentidad, std::string_view ccriterio);
  void sheet_ninno(workbook::Sheet& sheet, std::string_view ldescentidad, std::string_view ccriterio);

  Session& session_;
  Era era_;
  std::array<double, kNinnoRows * kNinnoColumns> ninno_{};
  std::array<std::array<double, 2>, std::size(kAgeRows)> atd_atc_{};  // n_atd, n_atc
  std::map<std::string, double> tally_;                                 // ninno_actividad
};

// Resolves each target name to a counter address once, so the pass need not compare names for each
// record. The pointers lead into this object's own arrays and stay valid while it lives.
std::vector<double*> ChildHealthFormat::counters(const RulePlan& plan) {
  std::vector<double*> out(plan.target_count());
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    if (era_ != Era::To2014) {
      out[t] = &ninno(*ninno_cell(name));  // checked when the table was parsed
      continue;
    }
    for (size_t r = 0; r < std::size(kAgeRows); ++r) {
      // For example, n_atc_52_61 matches the third age row and yields &atd_atc_[2][1].
      if (name == fmt::format("n_atd_{}", kAgeRows[r].codigo)) out[t] = &atd_atc_[r][0];
      if (name == fmt::format("n_atc_{}", kAgeRows[r].codigo)) out[t] = &atd_atc_[r][1];
    }
    // A name that matched no age row is still null here; throwing stops the pass from writing
    // through it.
    if (out[t] == nullptr) throw std::logic_error(fmt::format("the child-health rules to 2014 count {}", name));
  }
  return out;
}

void ChildHealthFormat::p_ReportesX() {
  const RulePlan& plan = plan_of(era_);
  const std::vector<double*> counter = counters(plan);
  // The first callback gives the same empty view for every row and the second ignores it, so all
  // records add up in one set of counters.
  count_by_rules(
      session_, plan, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        // cell.target numbers the targets as the plan does, which is the order counters() filled.
        for (const CountedCell& cell : cells) cell.apply(*counter[cell.target]);
      });
  // Leaves the area unfiltered for whatever reads it next.
  session_.areas.area(kLadataArea).clear_filter();
}

bool ChildHealthFormat::prepare_sheet() {
  if (era_ != Era::To2014) return true;
  // The tally is summed from the filtered rule-cell rows in memory.
  if (!AbrirBD(session_, "FOR")) return false;
  tally_ = format_301_tally(session_);
  CerrarBD(session_);
  return true;
}

void ChildHealthFormat::sheet_to_2014(workbook::Sheet& sheet, std::string_view ldescentidad,
                                      std::string_view ccriterio) {
  sheet.set_text(5, 4, session_.state._cperiodo);
  sheet.set_text(6, 4, ldescentidad);
  sheet.set_text(7, 4, ccriterio);
  for (const Format301Cell& cell : format_301_cells()) {
    const auto it = tally_.find(cell.key);
    // A key absent from the tally is written as 0, so every listed cell gets a number.
    sheet.set_number(cell.sheet_row, cell.sheet_col, it == tally_.end() ? 0 : it->second);
  }
  for (size_t r = 0; r < std::size(kAgeRows); ++r) {
    sheet.set_number(kAgeRows[r].sheet_row, kAttendedColumn, atd_atc_[r][0]);
    sheet.set_number(kAgeRows[r].sheet_row, kAttentionsColumn, atd_atc_[r][1]);
  }
}

void ChildHealthFormat::sheet_ninno(workbook::Sheet& sheet, std::string_view ldescentidad,
                                    std::string_view ccriterio) {
  sheet.set_text(4, 13, session_.state._cperiodo);
  sheet.set_text(4, 4, ldescentidad);
  sheet.set_text(5, 4, ccriterio);
  // Reads the year again instead of era_; both come from the same setting, so the map fits the
  // rules that filled the array.
  for (const auto& [cell, place] : NinnoSheetMap::for_year(session_.state.settings._vmfechafin.year()).cells())
    sheet.set_number(place.row, place.col, ninno(cell));
}

void ChildHealthFormat::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad,
                                   std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Reporte1", session_.state.arch_xls);
  // Only the later eras may reach sheet_ninno, because for_year would give a map for an older year
  // too.
  if (era_ == Era::To2014) {
    sheet_to_2014(sheet, ldescentidad, ccriterio);
  } else {
    sheet_ninno(sheet, ldescentidad, ccriterio);
  }
}

}  // namespace

// The first use may throw, since parsing and checking happen inside parsed().
const RuleTable& r_ninno_fto_rules(int year) { return parsed(era_of(year)); }

// The template must match the layout that SendExcelX writes, so both depend on era_of.
std::string_view r_ninno_fto_template(int year) {
  switch (era_of(year)) {
    case Era::From2015: return "Reporte_Niño_2016";
    case Era::From2018: return "Reporte_Niño_2018";
    case Era::To2014: break;
  }
  return "301_Reporte_Niño";
}

void r_ninno_fto(Session& session) {
  ChildHealthFormat report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
