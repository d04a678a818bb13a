/*
 * Counts records per unit against a fixed code list and a rule table, then fills a template
 * workbook with one row per unit. r_capita builds the report object and run_template_report drives
 * it. p_ReportesX describes the work in a UnitRun and keeps the result of count_unit_rows in
 * rows_, which SendExcelX later writes, so counting has to come before sending. The code list is
 * checked once, at its first use; the rule targets are checked on each run that has passes.
 */
#include "talvero/reports/programmes/life_stages/r_capita.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_capita.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/template_frame.h"
#include "talvero/reports/template/unit_rows.h"

namespace vok::talvero {
namespace {

constexpr size_t kCapitaCodeCount = 65;
constexpr std::array<std::string_view, kCapitaCodeCount> kCapitaCodes = {
    "Z3491", "Z3492", "Z3493", "Z3591", "Z3592", "Z3593", "Z359",  "Z298",   "U262",   "Z0177",  "58300", "Z3003",
    "Z30052", "Z0051", "Z3008", "Z3009", "Z30091", "Z30092", "Z30093", "Z30094", "Z305",  "Z3043", "Z30452", "Z0451",
    "Z3046", "Z306",  "Z3048", "Z3049", "Z30491", "Z30492", "Z30493", "Z30494", "Z001",  "90681", "Z268",  "90669",
    "Z238",  "Z017",  "D509",  "Z019",  "88141",  "U140",   "R456",   "Z720",   "Z721",  "Z722",  "Z133",  "F99X",
    "T741",  "T742",  "T743",  "T748",  "T749",   "F320",   "F321",   "F322",   "F323",  "F328",  "F329",  "F410",
    "F411",  "F412",  "F413",  "F418",  "F419"};

constexpr uint32_t kIndicators = 21, kFirstRow = 14;
constexpr std::string_view kCountFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

// The table is parsed at the first call and kept until the program ends, so the address that
// p_ReportesX stores in run.plan stays valid.
const RulePlan& capita_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_capita_name, rule_tables::r_capita));
  return plan;
}

// Code (15), caption (30) and the 21 indicators (10 each, in the count format).
std::vector<UnitColumn> capita_layout() {
  using F = UnitColumn::Field;
  std::vector<UnitColumn> layout = {{F::Codigo, 0, 15, false}, {F::Descrip, 0, 30, false}};
  // Counter c is zero-based like column_of_target: indicator 1 is counter 0 and stands third in
  // the layout, after code and caption.
  for (uint32_t c = 0; c < kIndicators; ++c) layout.push_back({F::Counter, c, 10, true});
  return layout;
}

class Capita final : public TemplateReport {
 public:
  explicit Capita(Session& session) : session_(session) {}

  // One template for every year.
  std::optional<std::string> template_name(int) const override { return std::string("Reporte_Capita_2015"); }
  void zero_counters() override { rows_.clear(); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<UnitRow> rows_;
};

void Capita::p_ReportesX() {
  UnitRun run;
  // The residence scopes list no unit.
  if (session_.state.settings._vmnivel <= 8) run.passes = consolidated_passes(session_.state);
  // With _vmnivel above 8 the passes stay empty, so nothing is counted and the work area's filter
  // is not touched.
  if (run.passes.empty()) return;
  run.plan = &capita_rules();
  const std::span<const std::string_view> codes = capita_codes();
  run.codes.assign(codes.begin(), codes.end());
  run.columns = kIndicators;
  run.indented_captions = true;
  // Targets are visited in index order, so entry t of column_of_target belongs to target t.
  // "co021" gives column 21 and index 20; "co022" is out of range and throws before any record is
  // counted.
  for (uint32_t t = 0; t < run.plan->target_count(); ++t) {
    const std::string& name = run.plan->target(t);
    unsigned column = 0;
    if (name.size() != 5 || std::sscanf(name.c_str(), "co%3u", &column) != 1 || column < 1 || column > kIndicators)
      throw std::logic_error(fmt::format("the capita rules name no indicator: {}", name));
    run.column_of_target.push_back(column - 1);
  }
  rows_ = count_unit_rows(session_, run);
  session_.areas.area(kLadataArea).clear_filter();
}

void Capita::SendExcelX(workbook::Workbook& book, std::string_view, std::string_view) {
  const State& state = session_.state;
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", state.arch_xls);
  write_unit_rows(sheet, rows_, kFirstRow, capita_layout(), kCountFormat);
  sheet.set_text(6, 13, state._cperiodo);
  // Each level also shows the names of the levels above it: 3 writes nom_disa and nom_red, 5
  // writes all four. Outside 2 to 5 these cells keep the template's content.
  const int n = state.settings._vmnivel;
  if (n >= 2 && n <= 5) sheet.set_text(6, 2, state.nom_disa);
  if (n >= 3 && n <= 5) sheet.set_text(6, 7, state.nom_red);
  if (n >= 4 && n <= 5) sheet.set_text(8, 2, state.nom_mred);
  if (n == 5) sheet.set_text(8, 7, state.nom_estab);
}

}  // namespace

// Throws at the first rule broken, and the message names the count or the code at fault.
void check_capita_codes(std::span<const std::string_view> codes) {
  if (codes.size() != kCapitaCodeCount)
    throw std::logic_error(fmt::format("the capita report has {} codes, not {}", codes.size(), kCapitaCodeCount));
  std::set<std::string_view> seen;
  for (const std::string_view code : codes) {
    // An initializer with too few codes would still give an array of 65, its tail filled with
    // empty views; the test for empty codes catches that, the size test cannot.
    if (code.empty() || code.size() > 6 || code.find(' ') != std::string_view::npos)
      throw std::logic_error(fmt::format("\"{}\" is no capita code", code));
    if (!seen.insert(code).second) throw std::logic_error(fmt::format("the capita code {} stands twice", code));
  }
}

std::span<const std::string_view> capita_codes() {
  // The static's initializer runs the check once. If it throws, the static stays uninitialized and
  // the next call checks again.
  static const bool checked = (check_capita_codes(kCapitaCodes), true);
  (void)checked;
  return kCapitaCodes;
}

std::string_view r_capita_rules() { return rule_tables::r_capita; }

void r_capita(Session& session) {
  Capita report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
