/*
 * Counts records into one 43 by 17 grid by a parsed rule table, then copies blocks of that grid
 * into a single template sheet. The entry function hands a report object to the template runner,
 * which calls back into it. The grid is the state shared by counting and writing, and it starts
 * empty, so zeroing has to come before either of them.
 */
#include "talvero/reports/programmes/life_stages/r_medicina_alternativa.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rule_tables/r_medicina_alternativa.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/life_stages/grid_targets.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kRows = 43, kColumns = 17;

// Array rows first-last, columns 1 to `columns`, from sheet row `sheet_row` and column
// `sheet_column` on.
struct Block {
  uint32_t first, last, columns, sheet_row, sheet_column;
};
// The blocks land on C21:F25, C32:F35, E44:N60 and D67:T83. Columns beyond a block's width stay in
// the array: a count in row 3, column 5 would never reach the sheet.
constexpr Block kCellMap[] = {{1, 5, 4, 21, 3}, {6, 9, 4, 32, 3}, {10, 26, 10, 44, 5}, {27, 43, 17, 67, 4}};

const RulePlan& alternative_rules() {
  // Parsed on the first call and kept for the program's run, so later reports reuse the plan.
  static const RulePlan plan(
      RuleTable::parse(rule_tables::r_medicina_alternativa_name, rule_tables::r_medicina_alternativa));
  return plan;
}

class AlternativeMedicine final : public TemplateReport {
 public:
  explicit AlternativeMedicine(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < 2015) return std::nullopt;
    return std::string("Reporte_Medicina_Alternativa");
  }
  void zero_counters() override { med_altern_act_.assign(kRows * kColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<double> med_altern_act_;  // row-major, 43 rows by 17 columns
};

void AlternativeMedicine::p_ReportesX() {
  const RulePlan& plan = alternative_rules();
  // Maps each rule target to its index in the row-major grid once, so the pass below needs no name
  // lookups.
  const std::vector<size_t> cell_of = life_stages::grid_cells(plan, "alt", kRows, kColumns);
  // Every record gets the same key and the second callback ignores it, so all the counts share one
  // grid.
  count_by_rules(
      session_, plan, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& c : cells) c.apply(med_altern_act_[cell_of[c.target]]);
      });
  session_.areas.area(kLadataArea).clear_filter();
}

void AlternativeMedicine::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad,
                                     std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Reporte1", session_.state.arch_xls);
  sheet.set_text(9, 4, session_.state._cperiodo);
  sheet.set_text(11, 4, ldescentidad);
  sheet.set_text(13, 4, ccriterio);
  // Array rows and columns are 1-based while the vector is 0-based. Row 27, column 1 is read from
  // index 26 * 17 + 0 = 442 and written to row 67, column 4, which is D67.
  for (const Block& b : kCellMap)
    for (uint32_t r = b.first; r <= b.last; ++r)
      for (uint32_t c = 1; c <= b.columns; ++c)
        sheet.set_number(b.sheet_row + (r - b.first), b.sheet_column + c - 1,
                         med_altern_act_[(r - 1) * kColumns + (c - 1)]);
  sheet.set_text(86, 4, run_date_text(today()));
}

}  // namespace

std::string_view r_medicina_alternativa_rules() { return rule_tables::r_medicina_alternativa; }

void r_medicina_alternativa(Session& session) {
  AlternativeMedicine report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
