/*
 * Counts records by the rule table of the period's era and writes the arrays to that era's sheets.
 * Each table is checked before it is compiled: a target must parse, fit its array and be covered
 * by a sheet map, so no count can be lost unnoticed. Targets then become pointers into the
 * report's arrays, which have to be zeroed, and so sized, before counting. Counting and writing
 * each work out the era from the period end in the session settings, so that date must not change
 * between them.
 */
#include "talvero/reports/programmes/oral_health/r_bucal_ppr.h"

#include <fmt/format.h>

#include <charconv>
#include <span>
#include <vector>

#include "rule_tables/bucal_ppr_2015.h"
#include "rule_tables/bucal_ppr_2016.h"
#include "rule_tables/bucal_ppr_2017.h"
#include "rule_tables/bucal_shared.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

// Both ends of the row and column ranges belong to the block.
bool in_block(const CellBlock& b, const BucalCell& c) {
  return b.array == c.array && b.first_row <= c.row && c.row <= b.last_row && b.first_column <= c.column &&
         c.column <= b.last_column;
}

bool in_map(BucalEra era, const BucalCell& cell) {
  for (const BucalSheet& sheet : bucal_sheets(era))
    for (const CellBlock& block : sheet.map)
      if (in_block(block, cell)) return true;
  return false;
}

// The compiled plan of each era, made once per program run when the era first runs.
const RulePlan& bucal_plan(BucalEra era) {
  // Each static is built when control first reaches it, so an era that is never run is neither
  // parsed nor checked. If its table is refused, the exception leaves the static unbuilt and the
  // next call tries again.
  switch (era) {
    case BucalEra::Before2016: {
      static const RulePlan before_2016(bucal_rule_table(BucalEra::Before2016));
      return before_2016;
    }
    case BucalEra::Year2016: {
      static const RulePlan year_2016(bucal_rule_table(BucalEra::Year2016));
      return year_2016;
    }
    case BucalEra::From2017: break;
  }
  static const RulePlan from_2017(bucal_rule_table(BucalEra::From2017));
  return from_2017;
}

class OralHealthResults final : public TemplateReport {
 public:
  explicit OralHealthResults(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    return std::string(bucal_template(bucal_era(year)));
  }
  // The names come from the same layout that the writing step walks, so the two lists can't drift
  // apart.
  std::vector<std::string_view> template_sheets(int year) const override {
    std::vector<std::string_view> names;
    for (const BucalSheet& sheet : bucal_sheets(bucal_era(year))) names.push_back(sheet.name);
    return names;
  }
  void zero_counters() override {
    // All three arrays are sized, whatever the era, so any cell that bucal_cell accepts can be
    // addressed. This also clears what an earlier count left.
    for (const BucalArray a : {BucalArray::bucal_ppr, BucalArray::bucal_pse, BucalArray::bucal_2017}) {
      const BucalArraySize size = bucal_array_size(a);
      array(a).assign(size_t{size.rows} * size.columns, 0.0);
    }
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  std::vector<double>& array(BucalArray a) {
    return a == BucalArray::bucal_ppr ? bucal_ppr_ : a == BucalArray::bucal_pse ? bucal_pse_ : bucal_2017_;
  }
  double& cell(BucalArray a, uint32_t row, uint32_t column) {
    // The row step is the array's own width. Row 2, column 3 is index 1 * 32 + 2 = 34 in bucal_ppr
    // but 1 * 10 + 2 = 12 in bucal_pse.
    return array(a)[size_t{row - 1} * bucal_array_size(a).columns + (column - 1)];
  }
  BucalEra era() const { return bucal_era(session_.state.settings._vmfechafin.year()); }

  Session& session_;
  std::vector<double> bucal_ppr_, bucal_pse_, bucal_2017_;  // row by row, 1-based cells
};

void OralHealthResults::p_ReportesX() {
  const RulePlan& plan = bucal_plan(era());
  // One pointer for each target, in the plan's numbering. They stay valid as long as the arrays
  // are not resized, so nothing may zero the counters before the pass is over.
  std::vector<double*> cell_of(plan.target_count());
  for (size_t t = 0; t < plan.target_count(); ++t) {
    const std::optional<BucalCell> c = bucal_cell(era(), plan.target(t));
    // bucal_rule_table has already refused such names when the plan was made; this guards the
    // dereference below.
    if (!c) throw std::logic_error(fmt::format("the oral-health rules name no cell \"{}\"", plan.target(t)));
    cell_of[t] = &cell(c->array, c->row, c->column);
  }
  count_into_cells(session_, plan, cell_of);
  session_.areas.area(kLadataArea).clear_filter();
}

void OralHealthResults::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad,
                                   std::string_view ccriterio) {
  // Taken once, before the loop, so that a run passing midnight can't put two dates in one
  // workbook.
  const std::string date = run_date_text(today());
  for (const BucalSheet& layout : bucal_sheets(era())) {
    workbook::Sheet& sheet = template_sheet(book, layout.name, session_.state.arch_xls);
    sheet.set_text(layout.period.row, layout.period.column, session_.state._cperiodo);
    sheet.set_text(layout.entity.row, layout.entity.column, ldescentidad);
    sheet.set_text(layout.criteria.row, layout.criteria.column, ccriterio);
    if (layout.run_date) sheet.set_text(layout.run_date->row, layout.run_date->column, date);
    for_each_mapped_cell(layout, [&](BucalArray array, uint32_t r, uint32_t c, SheetCell to) {
      sheet.set_number(to.row, to.column, cell(array, r, c));
    });
  }
}

// "12" of "r12c3": the number at `at`, and where it ends.
std::optional<uint32_t> number_at(std::string_view text, size_t& at) {
  uint32_t n = 0;
  // Reads plain decimal digits: a sign or a space is an error, as is a number too large for 32
  // bits. Leading zeros are accepted, so "r01c2" names the same cell as "r1c2".
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), n);
  if (error != std::errc() || end == text.data() + at) return std::nullopt;
  // The position moves on success alone; after a failure it is where the caller left it.
  at = static_cast<size_t>(end - text.data());
  return n;
}

}  // namespace

// For 2016, "r12c3" takes bucal_ppr from "r", reads 12 up to position 3, steps over "c" and reads
// 3 up to position 5, the end of the text. The result is row 12, column 3. Empty text, an unknown
// letter or a missing number gives no cell.
std::optional<BucalCell> bucal_cell(BucalEra era, std::string_view target) {
  if (target.empty()) return std::nullopt;
  const std::optional<BucalArray> array = bucal_array_of(era, target[0]);
  size_t at = 1;
  const std::optional<uint32_t> row = array ? number_at(target, at) : std::nullopt;
  if (!row || at >= target.size() || target[at] != 'c') return std::nullopt;
  ++at;
  const std::optional<uint32_t> column = number_at(target, at);
  // The column must end the text, so "r12c3x" is refused rather than read as "r12c3".
  if (!column || at != target.size()) return std::nullopt;
  const BucalArraySize size = bucal_array_size(*array);
  // Keeps the 1-based indexes inside the array; a zero would wrap in the unsigned arithmetic of
  // the cell lookup.
  if (*row < 1 || *row > size.rows || *column < 1 || *column > size.columns) return std::nullopt;
  return BucalCell{*array, *row, *column};
}

RuleTable bucal_shared_table() { return RuleTable::parse(rule_tables::bucal_shared_name, rule_tables::bucal_shared); }

RuleTable bucal_rule_table(BucalEra era) {
  // The shared table is handed to the parser of each era's table, so an edit to it can affect all
  // three.
  const RuleTable shared = bucal_shared_table();
  RuleTable table = era == BucalEra::Before2016
                        ? RuleTable::parse(rule_tables::bucal_ppr_2015_name, rule_tables::bucal_ppr_2015, shared)
                    : era == BucalEra::Year2016
                        ? RuleTable::parse(rule_tables::bucal_ppr_2016_name, rule_tables::bucal_ppr_2016, shared)
                        : RuleTable::parse(rule_tables::bucal_ppr_2017_name, rule_tables::bucal_ppr_2017, shared);
  // Checks every target of every rule and stops at the first bad one, naming the table and the
  // rule's line.
  for (const CountingRule& rule : table.rules) {
    for (const std::string& target : rule.targets) {
      const std::optional<BucalCell> c = bucal_cell(era, target);
      if (!c) throw RuleTableError(table.name, rule.line, fmt::format("\"{}\" names no cell of the layout", target));
      // A cell can be valid and still have no place on a sheet. "r40c1" before 2016 fits the 80 by
      // 32 array, but no block covers row 40, so the table is refused instead of counting into a
      // cell nobody sees.
      if (!in_map(era, *c))
        throw RuleTableError(table.name, rule.line, fmt::format("the cell {} is not written to the workbook", target));
    }
  }
  return table;
}

void r_bucal_ppr(Session& session) {
  OralHealthResults report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
