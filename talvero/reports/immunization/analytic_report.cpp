/*
 * Counts the immunization records into one array of counters and writes their sums into the
 * template sheet. count() adds to the counters, so they have to be zeroed before a new run; sums()
 * then copies out the part that is reported, and header_and_cells() places it by the cell map of
 * the era. The period's end year picks that map, and the plan passed to count() has to belong to
 * the same era.
 */
#include "talvero/reports/immunization/analytic_report.h"

#include <vector>

#include "platform/workbook/cell_reference.h"
#include "talvero/framework/opener.h"
#include "talvero/reports/template/counting_pass.h"

namespace vok::talvero {

void AnalyticReport::count(const RulePlan& plan) {
  // Resolves each target's counter number once, before the pass, instead of parsing its name for
  // every counted cell.
  std::vector<uint16_t> counter_of(plan.target_count());
  for (uint32_t t = 0; t < plan.target_count(); ++t) counter_of[t] = analytic_counter(plan, t);
  // One row for the whole scope: every record has the same key.
  count_by_rules(
      session_, plan, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& cell : cells) cell.apply(counters_[counter_of[cell.target]]);
      });
  session_.areas.area(kLadataArea).clear_filter();
}

std::array<double, kAnalyticSums> AnalyticReport::sums() const {
  std::array<double, kAnalyticSums> out{};
  // Shifts from counters numbered from 1 to elements numbered from 0: counter 1 lands in out[0]
  // and counter 238 in out[237]. Counters 239 to 244 are left out.
  for (size_t n = 1; n <= kAnalyticSums; ++n) out[n - 1] = counters_[n];
  return out;
}

workbook::Sheet& AnalyticReport::header_and_cells(workbook::Workbook& book, std::string_view ldescentidad,
                                                  std::string_view ccriterio, const std::array<double, kAnalyticSums>& sums,
                                                  std::string_view i3) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  // The cell maps are checked when their plan is built, so every name reads.
  const auto at = [](std::string_view cell) { return *workbook::parse_cell_reference(cell); };
  if (!i3.empty()) sheet.set_text(3, 9, i3);
  sheet.set_text(4, 7, session_.state._cperiodo);
  sheet.set_text(5, 7, ldescentidad);
  sheet.set_text(6, 7, ccriterio);
  // The map may name counters 1 to 238 only, since sums holds no others.
  const AnalyticCellMap& map = analytic_cell_map(era());
  for (const CounterCells& c : map.counters)
    for (const std::string_view cell : c.cells)
      if (!cell.empty()) sheet.set_number(at(cell).row, at(cell).column, sums[c.counter - 1]);
  for (const std::string_view cell : map.zeros) sheet.set_number(at(cell).row, at(cell).column, 0);
  return sheet;
}

}  // namespace vok::talvero
