/*
 * Counts the records within an age range into a grid of 104 rows by 2 columns and writes it into a
 * template sheet. p_ReportesX turns each rule target into a grid index and lets count_by_rules add
 * to joven_act_; SendExcelX then places the rows by row_map. The second column exists only for the
 * paired rows, and both methods keep to that limit.
 */
#include "talvero/reports/programmes/life_stages/r_joven_fto.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_joven_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace young_adult {
namespace {

// Each entry is first row, last row, first sheet row; {4, 11, 16} puts row 11 on sheet row 23. The
// blocks cover 1 to 104 without gap or overlap, so each array row is written once.
constexpr std::array<RowBlock, 11> kRowMap = {{
    {1, 3, 11}, {4, 11, 16}, {12, 21, 26}, {22, 27, 38}, {28, 32, 46}, {33, 44, 52},
    {45, 64, 67}, {65, 75, 89}, {76, 84, 102}, {85, 86, 113}, {87, 104, 117},
}};

}  // namespace

std::span<const RowBlock> row_map() { return kRowMap; }

}  // namespace young_adult

namespace {

using young_adult::kColumns;
using young_adult::kRows;

const RulePlan& young_adult_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_joven_fto_name, rule_tables::r_joven_fto));
  return plan;
}

class YoungAdult final : public TemplateReport {
 public:
  explicit YoungAdult(Session& session) : session_(session) {}

  // For years before 2012 there is no template name; later years all share one template.
  std::optional<std::string> template_name(int year) const override {
    if (year < 2012) return std::nullopt;
    return std::string("305_Reporte_Joven_2015");
  }
  void zero_counters() override { joven_act_.assign(kRows * kColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<double> joven_act_;  // row-major, 104 rows by 2 columns
};

void YoungAdult::p_ReportesX() {
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const dbf::Field edad = ladata.table().field("edad");
  const RulePlan& plan = young_adult_rules();
  // Target "j(ROW,COL)" counts in that cell.
  std::vector<size_t> cell_of(plan.target_count());
  for (size_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    unsigned row = 0, col = 0;
    // Column 2 is accepted only in paired rows, because SendExcelX writes no second cell elsewhere
    // and a count there would be lost unnoticed.
    if (std::sscanf(name.c_str(), "j(%u,%u)", &row, &col) != 2 || row < 1 || row > kRows || col < 1 ||
        col > kColumns || (col == 2 && (row < young_adult::kFirstPairedRow || row > young_adult::kLastPairedRow)))
      throw std::logic_error(fmt::format("the young-adult rules name no cell: {}", name));
    // Row-major index from zero: j(3,1) becomes (3 - 1) * 2 + 0 = 4.
    cell_of[t] = (row - 1) * kColumns + (col - 1);
  }
  CountingOptions options;
  // Both age bounds are included. The test applies to the whole record, so the rules need no age
  // limit of their own for this range.
  options.also = [&](const dbf::Row& row) {
    const int64_t age = row.integer(edad);
    return young_adult::kFirstAge <= age && age <= young_adult::kLastAge;
  };
  count_by_rules(
      session_, plan, [](const dbf::Row&) { return std::string_view("1"); },  // one key: no columns by age
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& cell : cells) cell.apply(joven_act_[cell_of[cell.target]]);
      },
      options);
  // The work area belongs to the session and outlives this report, so its filter is removed once
  // the count is done.
  ladata.clear_filter();
}

void YoungAdult::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  sheet.set_text(5, 3, ldescentidad);
  sheet.set_text(6, 3, session_.state._cperiodo);
  sheet.set_text(7, 3, ccriterio);
  for (const young_adult::RowBlock& block : young_adult::row_map())
    for (uint32_t row = block.first; row <= block.last; ++row) {
      const bool paired = young_adult::kFirstPairedRow <= row && row <= young_adult::kLastPairedRow;
      // An unpaired row writes one cell, and its neighbour keeps what the template holds instead
      // of getting a zero.
      for (size_t c = 0; c < (paired ? kColumns : 1); ++c)
        sheet.set_number(block.sheet_row + (row - block.first), young_adult::kFirstSheetColumn + static_cast<uint32_t>(c),
                         joven_act_[(row - 1) * kColumns + c]);
    }
  sheet.set_text(137, 14, run_date_text(today()));
}

}  // namespace

std::string_view r_joven_fto_rules() { return rule_tables::r_joven_fto; }

void r_joven_fto(Session& session) {
  YoungAdult report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
