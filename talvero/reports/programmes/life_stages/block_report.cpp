/*
 * Runs a report described wholly by a BlockLayout: its rules, header cells and blocks of array
 * cells. compiled checks the layout with layout_fault and keeps its plan for later runs.
 * BlockReport counts through that plan into its PlanTotals, then SendExcelX reads the totals back
 * by cell name and writes them sheet by sheet. Because the layout is checked before the first
 * count, the writing code relies on its cells being well formed.
 */
#include "talvero/reports/programmes/life_stages/block_report.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/workbook/cell_reference.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/plan_totals.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero::life_stages {
namespace {

std::optional<workbook::CellReference> cell_at(std::string_view at) { return workbook::parse_cell_reference(at); }

std::string cell_text(uint32_t row, uint32_t column) {
  return fmt::format("{}{}", workbook::column_letters(column), row);
}

// A layout's rules, parsed and planned once a run of the program.
struct Compiled {
  RuleTable table;
  RulePlan plan;
};

// The cache is keyed by the layout's address, so a layout has to stay in place and unchanged while
// the program runs. The lock is held through the parsing, so a second caller waits for the
// finished plan instead of making its own.
const Compiled& compiled(const BlockLayout& layout) {
  static std::mutex guard;
  static std::map<const BlockLayout*, std::unique_ptr<Compiled>> done;
  const std::lock_guard lock(guard);
  std::unique_ptr<Compiled>& entry = done[&layout];
  if (!entry) {
    // A throw leaves the entry empty, so the next call checks the layout again and fails the same
    // way.
    if (const std::optional<std::string> fault = layout_fault(layout)) throw std::logic_error(*fault);
    RuleTable table = RuleTable::parse(layout.rules_name, layout.rules);
    RulePlan plan(table);
    entry = std::unique_ptr<Compiled>(new Compiled{std::move(table), std::move(plan)});
  }
  return *entry;
}

class BlockReport final : public TemplateReport {
 public:
  BlockReport(Session& session, LayoutChoice layout_of)
      : session_(session), layout_of_(layout_of), layout_(layout_of(session.state.settings._vmfechafin.year())) {}

  std::optional<std::string> template_name(int year) const override {
    const BlockLayout* layout = layout_of_(year);
    if (layout == nullptr) return std::nullopt;
    return std::string(layout->template_name);
  }
  void zero_counters() override { counts().zero(); }
  void p_ReportesX() override {
    counts().count(session_);
    session_.areas.area(kLadataArea).clear_filter();
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  // The plan is fetched on first use, not in the constructor, because layout_ is null for a year
  // without a layout; such a year must end at template_name.
  PlanTotals& counts() {
    if (!counts_) counts_.emplace(compiled(*layout_).plan);
    return *counts_;
  }

  Session& session_;
  LayoutChoice layout_of_;
  const BlockLayout* layout_;  // none before the first year
  std::optional<PlanTotals> counts_;
};

void BlockReport::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  // This call also ensures that layout_fault has passed, which is why the header cells below are
  // dereferenced without a test.
  const PlanTotals& totals = counts();
  const std::string run_date = run_date_text(today());
  for (const std::string_view name : layout_->sheets) {
    workbook::Sheet& sheet = template_sheet(book, name, session_.state.arch_xls);
    for (const HeaderCell& h : layout_->header) {
      if (h.sheet != name) continue;
      const workbook::CellReference at = *cell_at(h.cell);
      switch (h.text) {
        case HeaderCell::Text::Period: sheet.set_text(at.row, at.column, session_.state._cperiodo); break;
        case HeaderCell::Text::Entity: sheet.set_text(at.row, at.column, ldescentidad); break;
        case HeaderCell::Text::Criteria: sheet.set_text(at.row, at.column, ccriterio); break;
        case HeaderCell::Text::RunDate: sheet.set_text(at.row, at.column, run_date); break;
      }
    }
    for (const ArrayBlock& b : layout_->blocks) {
      if (b.sheet != name) continue;
      // The shifts may be negative, so the sum is made in signed numbers: array row 10 with a
      // shift of -2 goes to sheet row 8.
      for (uint32_t r = b.first_row; r <= b.last_row; ++r)
        for (uint32_t c = b.first_column; c <= b.last_column; ++c)
          sheet.set_number(static_cast<uint32_t>(static_cast<int32_t>(r) + b.row_shift),
                           static_cast<uint32_t>(static_cast<int32_t>(c) + b.column_shift),
                           totals(array_cell_name(b.array, r, c)));
    }
  }
}

}  // namespace

// Rules and layouts meet through this exact text, such as "act(3,5)" without spaces. A target
// spelled otherwise counts as another cell.
std::string array_cell_name(std::string_view array, uint32_t row, uint32_t column) {
  return fmt::format("{}({},{})", array, row, column);
}

// Returns the first fault found, or none. Header cells are checked first, then the blocks, and
// last the rules, since these need the full set of array cells the blocks write.
std::optional<std::string> layout_fault(const BlockLayout& layout) {
  std::set<std::pair<std::string_view, std::string>> written;
  std::set<std::string> counted;
  // Header cells and blocks share one set, so a block that would overwrite a header cell is caught
  // like two overlapping blocks.
  const auto once = [&](std::string_view sheet, uint32_t row, uint32_t column) -> std::optional<std::string> {
    if (!written.emplace(sheet, cell_text(row, column)).second)
      return fmt::format("{}!{} is written twice", sheet, cell_text(row, column));
    return std::nullopt;
  };
  const auto named = [&](std::string_view sheet) {
    for (const std::string_view s : layout.sheets)
      if (s == sheet) return true;
    return false;
  };
  for (const HeaderCell& h : layout.header) {
    const std::optional<workbook::CellReference> at = cell_at(h.cell);
    if (!at || !named(h.sheet)) return fmt::format("the header cell {}!{} is no cell of the layout", h.sheet, h.cell);
    if (auto twice = once(h.sheet, at->row, at->column)) return twice;
  }
  for (const ArrayBlock& b : layout.blocks) {
    const std::string where = fmt::format("{} {}-{} x {}-{}", b.array, b.first_row, b.last_row, b.first_column,
                                          b.last_column);
    if (!named(b.sheet)) return fmt::format("{} lands on {}, a sheet the layout doesn't write", where, b.sheet);
    // Added in 64 bits so that a negative result shows as such: row 3 with a shift of -5 gives -2
    // and is refused. After this test the unsigned sums below wrap back to the right cell.
    const int64_t top = int64_t{b.first_row} + b.row_shift, left = int64_t{b.first_column} + b.column_shift;
    if (top < 1 || left < 1) return fmt::format("{} lands outside the sheet", where);
    // Rows 1-4 and columns 2-7 with shifts of 19 and 8 must be declared as "J20:O23". The stated
    // range is a second record of the same block, so a slip in a shift or a bound shows up as a
    // mismatch.
    const std::string expected =
        cell_text(static_cast<uint32_t>(top), static_cast<uint32_t>(left)) + ":" +
        cell_text(b.last_row + static_cast<uint32_t>(b.row_shift), b.last_column + static_cast<uint32_t>(b.column_shift));
    const std::string single = cell_text(static_cast<uint32_t>(top), static_cast<uint32_t>(left));
    if (b.range != expected && !(b.range == single && b.first_row == b.last_row && b.first_column == b.last_column))
      return fmt::format("{} lands on {}, not on {}", where, expected, b.range);
    for (uint32_t r = b.first_row; r <= b.last_row; ++r)
      for (uint32_t c = b.first_column; c <= b.last_column; ++c) {
        if (auto twice = once(b.sheet, r + static_cast<uint32_t>(b.row_shift), c + static_cast<uint32_t>(b.column_shift)))
          return twice;
        // An array cell may go to one place only, over all the sheets together.
        if (!counted.insert(array_cell_name(b.array, r, c)).second)
          return fmt::format("{} is written twice", array_cell_name(b.array, r, c));
      }
  }
  // Each target a rule counts must be written somewhere, or its count would vanish unnoticed. The
  // reverse is allowed: a written cell that no rule reaches is no fault.
  const RuleTable table = RuleTable::parse(layout.rules_name, layout.rules);
  for (const CountingRule& rule : table.rules)
    for (const std::string& target : rule.targets)
      if (!counted.contains(target))
        return fmt::format("{} line {}: {} reaches no cell of the sheets", layout.rules_name, rule.line, target);
  return std::nullopt;
}

void run_block_report(Session& session, LayoutChoice layout_of) {
  BlockReport report(session, layout_of);
  run_template_report(session, report);
}

}  // namespace vok::talvero::life_stages
