/*
 * Fills the health-promotion workbook of one of two eras, chosen by year. The era's rule tables
 * are parsed in parallel, joined into one, checked against the sheet maps and made into a plan.
 * HealthPromotion starts that work on a thread in zero_counters, collects it in p_ReportesX, where
 * each target text becomes a pointer to a counter, and writes the counters through the sheet maps
 * in SendExcelX. Those three must run in that order: the first sizes the counters and creates the
 * future that the second waits on.
 */
#include "talvero/reports/programmes/health_promotion/r_bralto_fto.h"

#include <fmt/format.h>

#include <cstdio>
#include <future>
#include <stdexcept>
#include <string>

#include "rule_tables/bralto_act.h"
#include "rule_tables/pcomun.h"
#include "rule_tables/pp001.h"
#include "rule_tables/pp002.h"
#include "rule_tables/pp016.h"
#include "rule_tables/pp017.h"
#include "rule_tables/pp018.h"
#include "rule_tables/pp024.h"
#include "rule_tables/pp131.h"
#include "rule_tables/ppotras.h"
#include "rule_tables/vsana.h"
#include "rule_tables/otras.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/health_promotion/code_lists.h"
#include "talvero/reports/programmes/health_promotion/counting_once.h"
#include "talvero/reports/programmes/health_promotion/record_pass.h"
#include "talvero/reports/programmes/health_promotion/sheet_maps.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace health_promotion {
namespace {

// The cell a target names: its array (into counter_arrays()), row and column.
struct TargetCell {
  size_t array;
  uint32_t row, column;
};

// A target reads name(row,column): in "name(3,2)" the part before the bracket picks the array, and
// 3 and 2 the cell. The bounds test here is what lets cell() index without one.
TargetCell target_cell(const std::string& target) {
  const size_t open = target.find('(');
  unsigned row = 0, column = 0;
  char close = 0;
  // The third conversion must yield the closing bracket, so "name(3,2" is refused.
  if (open != std::string::npos && std::sscanf(target.c_str() + open, "(%u,%u%c", &row, &column, &close) == 3 &&
      close == ')') {
    const std::span<const CounterArray> arrays = counter_arrays();
    for (size_t a = 0; a < arrays.size(); ++a) {
      if (arrays[a].name != std::string_view(target).substr(0, open)) continue;
      if (row < 1 || row > arrays[a].rows || column < 1 || column > arrays[a].columns)
        throw std::logic_error(fmt::format("{} lies outside the {} x {} array", target, arrays[a].rows, arrays[a].columns));
      return {a, row, column};
    }
  }
  throw std::logic_error(fmt::format("the health-promotion rules name no counter array's cell: {}", target));
}

// Every cell a rule feeds is written on its sheet.
void check_mapped(const RuleTable& table, int era) {
  // Without this check a rule could count into a cell that no sheet shows, and the figure would
  // vanish unnoticed. One covering range on a sheet is enough.
  for (const CountingRule& rule : table.rules) {
    for (const std::string& target : rule.targets) {
      const TargetCell cell = target_cell(target);
      bool mapped = false;
      for (const SheetMap& sheet : sheet_maps(era)) {
        if (sheet.array != cell.array) continue;
        for (const CellRange& r : sheet.cells)
          mapped = mapped || (r.first_row <= cell.row && cell.row <= r.last_row && r.first_col <= cell.column &&
                              cell.column <= r.last_col);
      }
      if (!mapped) throw std::logic_error(fmt::format("{} (line {}) is written on no sheet", target, rule.line));
    }
  }
}

RuleTable joined(std::vector<RuleTable> tables) {
  RuleTable all;
  all.name = "r_bralto_fto";
  all.decimal_labs = true;
  for (RuleTable& t : tables) {
    // The joined table has one decimal_labs flag for all its rules, so a table with another
    // setting cannot be merged.
    if (!t.decimal_labs) throw std::logic_error(fmt::format("{} reads lab numbers without their decimals", t.name));
    for (CountingRule& rule : t.rules) {
      // Case lists are numbered within each table, so later ones are shifted past those already
      // taken: after a table with 3, list 2 becomes 5. A 0 stays as it is.
      if (rule.case_list != 0) rule.case_list += all.case_lists;
      all.rules.push_back(std::move(rule));
    }
    all.case_lists += t.case_lists;
  }
  return all;
}

RuleTable checked_rules(int era) {
  RuleTable all = joined(era_tables(era));
  check_mapped(all, era);
  return all;
}

}  // namespace

// 2012 and 2017 both give 2016, 2018 and 2025 give 2018, and 2011 gives 0, for which template_name
// offers no template.
int era_of(int year) {
  if (year >= 2018) return 2018;
  if (year >= 2012) return 2016;
  return 0;
}

namespace {

struct SheetTable {
  std::string_view name, file, text;
};
// The tables of the 2018 era, in the order the pass runs them.
const SheetTable kTables2018[] = {
    {"pp001", rule_tables::pp001_name, rule_tables::pp001},   {"pp002", rule_tables::pp002_name, rule_tables::pp002},
    {"pp016", rule_tables::pp016_name, rule_tables::pp016},   {"pp017", rule_tables::pp017_name, rule_tables::pp017},
    {"pp018", rule_tables::pp018_name, rule_tables::pp018},   {"pp024", rule_tables::pp024_name, rule_tables::pp024},
    {"pp131", rule_tables::pp131_name, rule_tables::pp131},   {"ppotras", rule_tables::ppotras_name, rule_tables::ppotras},
};

// Those of the 2012-2017 era.
const SheetTable kTables2016[] = {
    {"bralto_act", rule_tables::bralto_act_name, rule_tables::bralto_act},
    {"pcomun", rule_tables::pcomun_name, rule_tables::pcomun},
    {"vsana", rule_tables::vsana_name, rule_tables::vsana},
    {"otras", rule_tables::otras_name, rule_tables::otras},
};

}  // namespace

std::string_view rule_text(std::string_view name) {
  for (const std::span<const SheetTable> tables : {std::span<const SheetTable>(kTables2016), std::span<const SheetTable>(kTables2018)})
    for (const SheetTable& t : tables)
      if (t.name == name) return t.text;
  return {};
}

std::vector<RuleTable> era_tables(int era) {
  const std::span<const SheetTable> sheets =
      era == 2018 ? std::span<const SheetTable>(kTables2018) : std::span<const SheetTable>(kTables2016);
  // Fetched before the threads start, so they share a finished table and a failed check of the
  // lists is thrown before any parsing begins.
  const RuleTable& lists = code_lists();
  // The tables are read at once, a thread each: the run waits on them before its pass.
  std::vector<RuleTable> tables(sheets.size());
  // Part t writes only element t, so no lock is needed and the tables keep their order however the
  // threads finish.
  xbase::run_parts(sheets.size(),
                   [&](size_t t) { tables[t] = RuleTable::parse(sheets[t].file, sheets[t].text, lists); });
  return tables;
}

// Each era's table is read when a run first needs it: a run reads one era's only.
const RuleTable& era_rules(int era) {
  if (era == 2018) {
    static const RuleTable era_2018 = checked_rules(2018);
    return era_2018;
  }
  static const RuleTable era_2016 = checked_rules(2016);
  return era_2016;
}

}  // namespace health_promotion

namespace {

namespace hp = health_promotion;

// The header cells of a sheet of the 2012-2017 era (row, column): period, entity, criteria
// line, date of the run.
struct HeaderCells {
  std::string_view sheet;
  uint32_t period_row, period_col, entity_row, entity_col, criteria_row, criteria_col, date_row, date_col;
};
// Names must match those in the 2016 sheet maps: SendExcelX writes a map's counters only along
// with a header of the same sheet.
constexpr HeaderCells kHeaders2016[] = {
    {"Educación_Salud", 5, 17, 5, 6, 6, 17, 350, 16},
    {"Particip_Comunitaria", 6, 17, 6, 6, 7, 17, 354, 16},
    {"Vida_Sana", 6, 17, 6, 6, 7, 17, 143, 16},
    {"Otras Actividades", 6, 14, 6, 6, 7, 14, 76, 16},
};

// Called from the thread started in zero_counters; the language guards the initialisation of a
// local static, so overlapping calls still build one plan.
const RulePlan& era_plan(int era) {
  if (era == 2018) {
    static const RulePlan plan_2018(hp::era_rules(2018));
    return plan_2018;
  }
  static const RulePlan plan_2016(hp::era_rules(2016));
  return plan_2016;
}

class HealthPromotion final : public TemplateReport {
 public:
  explicit HealthPromotion(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    switch (hp::era_of(year)) {
      case 2016: return std::string("403_Reporte_Bralto_Fto2016");
      case 2018: return std::string("403_Reporte_Bralto_Fto2018");
      default: return std::nullopt;
    }
  }
  std::vector<std::string_view> template_sheets(int year) const override {
    std::vector<std::string_view> names;
    for (const hp::SheetMap& sheet : hp::sheet_maps(hp::era_of(year))) names.push_back(sheet.sheet);
    return names;
  }
  // The era is read on the calling thread and captured by value, so the new thread does not touch
  // the session. Whatever the making of the plan throws is kept in the future until get().
  void zero_counters() override {
    const std::span<const hp::CounterArray> arrays = hp::counter_arrays();
    counters_.resize(arrays.size());
    for (size_t a = 0; a < arrays.size(); ++a) counters_[a].assign(size_t{arrays[a].rows} * arrays[a].columns, 0);
    // The era's plan is made while the frame opens the tables.
    plan_ = std::async(std::launch::async, [era = era()] { return &era_plan(era); });
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  int era() const { return hp::era_of(session_.state.settings._vmfechafin.year()); }
  // Row and column count from 1 and are not checked: in an array of 4 columns, row 3, column 2 is
  // element 2 * 4 + 1 = 9.
  double& cell(size_t array, uint32_t row, uint32_t column) {
    return counters_[array][size_t{row - 1} * hp::counter_arrays()[array].columns + (column - 1)];
  }
  void write_counters(workbook::Sheet& sheet, const hp::SheetMap& map);

  Session& session_;
  std::vector<std::vector<double>> counters_;  // per array of counter_arrays(), row-major
  std::future<const RulePlan*> plan_;           // the era's, from zero_counters()
};

void HealthPromotion::p_ReportesX() {
  // Waits for the plan and rethrows its failure. A future gives its value once, so each call needs
  // a fresh zero_counters before it.
  const RulePlan& plan = *plan_.get();
  // Target names are resolved once, before the pass, into pointers to elements of counters_, which
  // must not be resized while they are in use.
  std::vector<double*> cells(plan.target_count());
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const hp::TargetCell at = hp::target_cell(plan.target(t));
    cells[t] = &cell(at.array, at.row, at.column);
  }
  // Sessions come back per activity rather than through a target, so they are added separately
  // below. Array index 4 there is a position in counter_arrays(), so reordering those arrays would
  // send the counts elsewhere.
  const std::array<size_t, hp::kActivities> sessions = hp::count_records(session_, plan, cells);
  // The sessions of the person rules of PP001, activities 1 to 14, each counted once.
  for (uint32_t k = 1; k <= 14; ++k) cell(4, k, 1) += static_cast<double>(sessions[k]);
  session_.areas.area(kLadataArea).clear_filter();
}

// A range is moved as a block: with first_row 3 and sheet_row 20, array row 5 goes to sheet row
// 22; columns likewise.
void HealthPromotion::write_counters(workbook::Sheet& sheet, const hp::SheetMap& map) {
  for (const hp::CellRange& r : map.cells)
    for (uint32_t row = r.first_row; row <= r.last_row; ++row)
      for (uint32_t col = r.first_col; col <= r.last_col; ++col)
        sheet.set_number(r.sheet_row + (row - r.first_row), r.sheet_col + (col - r.first_col), cell(map.array, row, col));
}

void HealthPromotion::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  const std::string& arch_xls = session_.state.arch_xls;
  const std::string& period = session_.state._cperiodo;
  if (era() == 2016) {
    // Driven by the headers, with the maps matched by name, so that a header is written once
    // however many maps its sheet has.
    for (const HeaderCells& h : kHeaders2016) {
      workbook::Sheet& sheet = template_sheet(book, h.sheet, arch_xls);
      sheet.set_text(h.period_row, h.period_col, period);
      sheet.set_text(h.entity_row, h.entity_col, ldescentidad);
      sheet.set_text(h.criteria_row, h.criteria_col, ccriterio);
      for (const hp::SheetMap& map : hp::sheet_maps(2016))
        if (map.sheet == h.sheet) write_counters(sheet, map);
      sheet.set_text(h.date_row, h.date_col, run_date_text(today()));
    }
    return;
  }
  // Driven by the maps themselves; the header cells are the same on every sheet, and neither
  // ccriterio nor a run date is written.
  for (const hp::SheetMap& map : hp::sheet_maps(2018)) {
    workbook::Sheet& sheet = template_sheet(book, map.sheet, arch_xls);
    sheet.set_text(8, 7, period);
    sheet.set_text(10, 7, ldescentidad);
    write_counters(sheet, map);
  }
}

}  // namespace

void r_bralto_fto(Session& session) {
  HealthPromotion report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
