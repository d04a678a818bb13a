/*
 * Counts care records into two arrays by the rules of the period's era and writes the arrays into
 * that era's template. vih_rule_table parses and checks the rules, vih_plan keeps them compiled,
 * and vih_cell turns a rule's target name into an array cell. HivReport joins these: zero_counters
 * sizes the arrays, p_ReportesX fills them through pointers, and SendExcelX copies them out along
 * the sheet maps. The arrays start empty, so zero_counters has to run before the other two.
 */
#include "talvero/reports/programmes/hiv/r_vih_fto.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <vector>

#include "rule_tables/r_vih_fto_2014.h"
#include "rule_tables/r_vih_fto_2015.h"
#include "rule_tables/r_vih_fto_2016.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

// The compiled plans of the three eras, made once per program run when the report first runs.
const RulePlan& vih_plan(VihEra era) {
  // The plans stand in the order of VihEra, whose value is the index below. All three are built on
  // the first call, so a bad target in one era's table stops the report for every era; after such
  // a throw the next call builds them again.
  static const std::array<RulePlan, 3> plans = {RulePlan(vih_rule_table(VihEra::Year2014)),
                                                RulePlan(vih_rule_table(VihEra::Year2015)),
                                                RulePlan(vih_rule_table(VihEra::From2016))};
  return plans[static_cast<size_t>(era)];
}

class HivReport final : public TemplateReport {
 public:
  explicit HivReport(Session& session) : session_(session) {}

  // A year before 2014 gives no name. template_sheets and era() read the era without asking, so
  // they may be used only for years that get a name here.
  std::optional<std::string> template_name(int year) const override {
    const std::optional<VihEra> era = vih_era(year);
    if (!era) return std::nullopt;
    return std::string(vih_template(*era));
  }
  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  std::vector<std::string_view> template_sheets(int year) const override {
    std::vector<std::string_view> names;
    for (const VihSheet& sheet : vih_sheets(*vih_era(year))) names.push_back(sheet.name);
    return names;
  }
  // Both arrays are sized in every era, though the 2014 and 2015 layouts write only vih_act.
  void zero_counters() override {
    vih_act_.assign(size_t{kVihAct.rows} * kVihAct.columns, 0.0);
    vih_bm_.assign(size_t{kVihBm.rows} * kVihBm.columns, 0.0);
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  double& cell(VihArray a, uint32_t row, uint32_t column) {
    std::vector<double>& array = a == VihArray::vih_act ? vih_act_ : vih_bm_;
    // Rows and columns count from 1 and nothing is checked here, so callers pass cells that
    // vih_cell or a sheet map has given. Row 22, column 5 of vih_act is element 21 * 26 + 4 = 550.
    return array[size_t{row - 1} * vih_array_size(a).columns + (column - 1)];
  }
  VihEra era() const { return *vih_era(session_.state.settings._vmfechafin.year()); }
  void write_header(workbook::Sheet& sheet, const VihHeader& header, std::string_view ldescentidad,
                    std::string_view ccriterio) const;

  Session& session_;
  std::vector<double> vih_act_, vih_bm_;  // row by row, 1-based cells
};

void HivReport::p_ReportesX() {
  const RulePlan& plan = vih_plan(era());
  // One pointer per plan target, in target order, so the count needs no names. The pointers hold
  // only until the arrays are assigned again, which is why they are made anew on each run.
  std::vector<double*> cell_of(plan.target_count());
  for (size_t t = 0; t < plan.target_count(); ++t) {
    const std::optional<VihCell> c = vih_cell(plan.target(t));
    if (!c) throw std::logic_error(fmt::format("the HIV rules name no cell \"{}\"", plan.target(t)));
    cell_of[t] = &cell(c->array, c->row, c->column);
  }
  count_into_cells(session_, plan, cell_of);
  session_.areas.area(kLadataArea).clear_filter();
}

// Header cells the layout leaves empty are skipped: 2014 takes period, entity and criteria, while
// the later sheets take scope names, month and year instead.
void HivReport::write_header(workbook::Sheet& sheet, const VihHeader& header, std::string_view ldescentidad,
                             std::string_view ccriterio) const {
  const State& st = session_.state;
  const auto text = [&](const std::optional<VihSheetCell>& at, std::string_view value) {
    if (at) sheet.set_text(at->row, at->column, value);
  };
  text(header.period, st._cperiodo);
  text(header.entity, ldescentidad);
  text(header.criteria, ccriterio);
  if (header.scope) {
    // As deep as the administrative level: DISA, Red, Microred, establishment.
    const int level = st.settings._vmnivel;
    const std::string_view names[] = {st.nom_disa, st.nom_red, st.nom_mred, st.nom_estab};
    // Level 2 writes one name and level 5 all four; other levels write none. With the scope at row
    // 6, level 4 fills rows 6, 8 and 10.
    if (level >= 2 && level <= 5)
      for (int i = 0; i < level - 1; ++i)
        sheet.set_text(header.scope->row + 2 * static_cast<uint32_t>(i), header.scope->column, names[i]);
  }
  text(header.month, st.nom_mes);
  if (header.year) sheet.set_number(header.year->row, header.year->column, st.settings._vmfechafin.year());
  text(header.run_date, run_date_text(today()));
}

void HivReport::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  for (const VihSheet& layout : vih_sheets(era())) {
    workbook::Sheet& sheet = template_sheet(book, layout.name, session_.state.arch_xls);
    write_header(sheet, layout.header, ldescentidad, ccriterio);
    // Mapped cells are written even when their count is zero; a counter outside the map, such as
    // row 2 of vih_act in 2014, never reaches the sheet.
    for_each_vih_cell(layout, [&](VihArray array, uint32_t r, uint32_t c, VihSheetCell to) {
      sheet.set_number(to.row, to.column, cell(array, r, c));
    });
  }
}

}  // namespace

std::optional<VihCell> vih_cell(std::string_view target) {
  // ARRAY_RRR_C: the row in three digits, the column in one or two.
  for (const VihArray array : {VihArray::vih_act, VihArray::vih_bm}) {
    const std::string_view prefix = array == VihArray::vih_act ? "vih_act_" : "vih_bm_";
    if (!target.starts_with(prefix)) continue;
    const std::string_view rest = target.substr(prefix.size());
    uint32_t row = 0, column = 0;
    const char* end = rest.data() + rest.size();
    // The size test comes first because rest[3] is read next. Each from_chars must stop exactly at
    // the end of its part, which refuses signs, letters and a row of fewer than three digits. A
    // column too large for 32 bits still passes here but leaves column at 0, which the range test
    // below refuses.
    if (rest.size() < 5 || rest[3] != '_' || std::from_chars(rest.data(), rest.data() + 3, row).ptr != rest.data() + 3 ||
        std::from_chars(rest.data() + 4, end, column).ptr != end)
      return std::nullopt;
    const VihArraySize size = vih_array_size(array);
    if (row < 1 || row > size.rows || column < 1 || column > size.columns) return std::nullopt;
    return VihCell{array, row, column};
  }
  return std::nullopt;
}

RuleTable vih_rule_table(VihEra era) {
  RuleTable table = era == VihEra::Year2014   ? RuleTable::parse(rule_tables::r_vih_fto_2014_name, rule_tables::r_vih_fto_2014)
                    : era == VihEra::Year2015 ? RuleTable::parse(rule_tables::r_vih_fto_2015_name, rule_tables::r_vih_fto_2015)
                                              : RuleTable::parse(rule_tables::r_vih_fto_2016_name, rule_tables::r_vih_fto_2016);
  for (const CountingRule& rule : table.rules) {
    for (const std::string& target : rule.targets) {
      const std::optional<VihCell> c = vih_cell(target);
      if (!c) throw RuleTableError(table.name, rule.line, fmt::format("\"{}\" names no cell of vih_act or vih_bm", target));
      // The layouts before 2016 have no block for vih_bm, so such a count would be lost. Only the
      // array's bounds are checked here: a new target also needs a block in its era's sheet map to
      // be printed.
      if (c->array == VihArray::vih_bm && era != VihEra::From2016)
        throw RuleTableError(table.name, rule.line, fmt::format("{} counts brigades before 2016", target));
    }
  }
  return table;
}

void r_vih_fto(Session& session) {
  HivReport report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
