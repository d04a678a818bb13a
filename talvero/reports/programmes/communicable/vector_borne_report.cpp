/*
 * Runs reports that differ only in their settings: a rule table, a counter array and a map from
 * array cells to sheet cells. Members build their maps with cell_block, cell_list and joined;
 * vector_layout picks the layout for the year of the period end. compiled() parses and checks that
 * layout's rules once and keeps the result for later runs. VectorReport then counts through the
 * plan and writes through write_sheet_map, using target_of_cell to get from the map's name of a
 * counter to the rule table's name.
 */
#include "talvero/reports/programmes/communicable/vector_borne_report.h"

#include <fmt/format.h>

#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/plan_totals.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

// A mistyped cell in a map throws when the member is first built, through cell_block; a mistyped
// header cell throws only when SendExcelX writes it.
workbook::CellReference sheet_cell(std::string_view at) {
  const std::optional<workbook::CellReference> cell = workbook::parse_cell_reference(at);
  if (!cell) throw std::logic_error(fmt::format("\"{}\" is no cell", at));
  return *cell;
}

// The array, row and column of a target "ARRAY(ROW,COL)"; none for another name.
struct ArrayCell {
  std::string_view array;
  uint32_t row, column;
};
std::optional<ArrayCell> array_cell(std::string_view target) {
  // Each search starts where the last one ended, and the closing bracket must be the final
  // character. In "dengue_act(3,1)" the three are found at 10, 12 and 14 of 15 characters.
  const size_t open = target.find('('), comma = target.find(',', open), close = target.find(')', comma);
  if (open == std::string_view::npos || comma == std::string_view::npos || close != target.size() - 1)
    return std::nullopt;
  ArrayCell cell{target.substr(0, open), 0, 0};
  const char* row_end = target.data() + comma;
  const char* col_end = target.data() + close;
  // Each number must fill its whole space, so "3a" or a leading blank is refused. An empty or
  // overflowing number still stops at the right place but leaves the 0 set above, which compile()
  // rejects as below 1.
  if (std::from_chars(target.data() + open + 1, row_end, cell.row).ptr != row_end ||
      std::from_chars(row_end + 1, col_end, cell.column).ptr != col_end)
    return std::nullopt;
  return cell;
}

// A layout's rules, checked, and their plan, made once a run of the program.
struct CompiledLayout {
  RuleTable table;
  RulePlan plan;
  // The map's name of each counter cell (counter_cell()) to the target counting it.
  std::unordered_map<std::string, std::string> target_of_cell;
};

std::unique_ptr<CompiledLayout> compile(const VectorMember& member, const VectorLayout& layout) {
  RuleTable table = RuleTable::parse(layout.rules_name, layout.rules);
  // Every array cell the map writes, first with an empty target. The rules then fill in the
  // targets that count them, and a rule whose cell is not listed here is an error, since its count
  // would never be seen.
  std::unordered_map<std::string, std::string> on_sheet;
  for (const CellBlock& block : layout.cells)
    for (const uint32_t row : block.rows)
      for (uint32_t c = block.first_column; c <= block.last_column; ++c)
        on_sheet.emplace(counter_cell(block.array, row, c), std::string());
  for (const CountingRule& rule : table.rules) {
    for (const std::string& target : rule.targets) {
      const std::optional<ArrayCell> cell = array_cell(target);
      if (!cell || cell->array != member.array || cell->row < 1 || cell->row > member.rows || cell->column < 1 ||
          cell->column > member.columns)
        throw RuleTableError(layout.rules_name, rule.line,
                             fmt::format("{} is no cell of {} ({} by {})", target, member.array, member.rows,
                                         member.columns));
      const auto it = on_sheet.find(counter_cell(cell->array, cell->row, cell->column));
      if (it == on_sheet.end())
        throw RuleTableError(layout.rules_name, rule.line, fmt::format("{} reaches no cell of the sheet", target));
      it->second = target;
    }
  }
  // Built before the table is moved into the result, because the moved-from table could no longer
  // be relied on.
  RulePlan plan(table);
  auto compiled = std::unique_ptr<CompiledLayout>(new CompiledLayout{std::move(table), std::move(plan), {}});
  // Cells that no rule counts are left out; SendExcelX writes 0 for them.
  for (auto& [cell, target] : on_sheet)
    if (!target.empty()) compiled->target_of_cell.emplace(cell, std::move(target));
  return compiled;
}

// The key is the layout's address, so pass a layout that lives as long as the program, as those of
// the static members do; a temporary's address could be reused and find the wrong rules. The
// returned reference stays valid after the lock is released, because entries are never replaced or
// erased.
const CompiledLayout& compiled(const VectorMember& member, const VectorLayout& layout) {
  static std::mutex guard;
  static std::map<const VectorLayout*, std::unique_ptr<CompiledLayout>> layouts;
  const std::lock_guard lock(guard);
  std::unique_ptr<CompiledLayout>& entry = layouts[&layout];
  // If compile() throws, the entry stays null, so the next call tries again and reports the same
  // error.
  if (!entry) entry = compile(member, layout);
  return *entry;
}

class VectorReport final : public TemplateReport {
 public:
  VectorReport(Session& session, const VectorMember& member)
      : session_(session), member_(member), layout_(vector_layout(member, session.state.settings._vmfechafin.year())) {}

  std::optional<std::string> template_name(int year) const override {
    const VectorLayout* layout = vector_layout(member_, year);
    if (layout == nullptr) return std::nullopt;
    return std::string(layout->template_name);
  }
  std::array<std::string_view, 2> extensions() const override { return member_.extensions; }
  void zero_counters() override { counts().zero(); }
  void p_ReportesX() override {
    counts().count(session_);
    session_.areas.area(kLadataArea).clear_filter();
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  // The counters of the layout; the frame asks for them only once the period's year has a
  // layout.
  PlanTotals& counts() {
    // Not done in the constructor because layout_ is null for a period before the first year, and
    // dereferencing it there would fail.
    if (!counts_) counts_.emplace(compiled(member_, *layout_).plan);
    return *counts_;
  }

  Session& session_;
  const VectorMember& member_;
  const VectorLayout* layout_;  // none before the first year
  std::optional<PlanTotals> counts_;
};

void VectorReport::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, member_.sheet, session_.state.arch_xls);
  const VectorHeader& h = layout_->header;
  const auto text = [&](std::string_view at, std::string_view value) {
    const workbook::CellReference cell = sheet_cell(at);
    sheet.set_text(cell.row, cell.column, value);
  };
  text(h.entity, ldescentidad);
  text(h.period, session_.state._cperiodo);
  text(h.criteria, ccriterio);
  text(h.run_date, run_date_text(today()));
  const CompiledLayout& layout = compiled(member_, *layout_);
  const PlanTotals& totals = counts();
  // The map is passed without a header, as the four header cells were written above, each at its
  // own place. write_sheet_map asks for a name such as dengue_act_003_1, which target_of_cell
  // turns into the dengue_act(3,1) that the totals know.
  write_sheet_map(sheet, SheetMap{member_.sheet, std::nullopt, layout_->cells}, {}, [&](std::string_view cell) {
    const auto it = layout.target_of_cell.find(std::string(cell));
    return it == layout.target_of_cell.end() ? 0.0 : totals(it->second);
  });
}

}  // namespace

// Array rows and sheet rows advance together, so a gap on the sheet needs a new block. Rows 3 to 5
// and columns 1 to 6 at "F25" fill F25 to K27.
CellBlock cell_block(std::string_view array, uint32_t first, uint32_t last, uint32_t first_column,
                     uint32_t last_column, std::string_view at) {
  const workbook::CellReference cell = sheet_cell(at);
  CellBlock block{array, {}, {}, first_column, last_column, cell.column};
  for (uint32_t r = first; r <= last; ++r) {
    block.rows.push_back(r);
    block.sheet_rows.push_back(cell.row + (r - first));
  }
  return block;
}

// The position in the list gives the array row: from row 24, {"C50", "C52", "C53"} takes rows 24,
// 25 and 26. Inserting a cell in the middle shifts the array row of every later one.
std::vector<CellBlock> cell_list(std::string_view array, uint32_t first, uint32_t column,
                                 std::initializer_list<std::string_view> at) {
  std::vector<CellBlock> out;
  uint32_t row = first;
  for (const std::string_view cell : at) {
    out.push_back(cell_block(array, row, row, column, column, cell));
    ++row;
  }
  return out;
}

std::vector<CellBlock> joined(std::initializer_list<std::vector<CellBlock>> parts) {
  std::vector<CellBlock> out;
  for (const std::vector<CellBlock>& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const VectorLayout* vector_layout(const VectorMember& member, int year) {
  const VectorLayout* found = nullptr;
  // The last match wins, which is why the layouts must rise by year. With layouts from 2014 and
  // 2016, 2015 gets the first, 2017 the second and 2013 none.
  for (const VectorLayout& layout : member.layouts)
    if (year >= layout.from_year) found = &layout;
  return found;
}

// Goes through the same cache as the report, so a table can be checked without a session or a
// template.
const RuleTable& vector_rules(const VectorMember& member, const VectorLayout& layout) {
  return compiled(member, layout).table;
}

void run_vector_report(Session& session, const VectorMember& member) {
  VectorReport report(session, member);
  run_template_report(session, report);
}

}  // namespace vok::talvero
