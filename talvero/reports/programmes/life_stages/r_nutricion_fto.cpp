/*
 * Counts records in one pass into two grids, one for each sheet of the template, and then writes
 * each grid through its own block map. Rule targets name the grid and the cell, and they are
 * resolved to direct pointers before the pass begins. Those pointers lead into the report's own
 * vectors, so the vectors must be sized by zeroing first and must not be resized while counting
 * runs.
 */
#include "talvero/reports/programmes/life_stages/r_nutricion_fto.h"

#include <fmt/format.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_nutricion_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace nutrition {
namespace {

// Sheet column numbers under their letters, to keep the maps below readable.
constexpr uint32_t D = 4, E = 5, F = 6, C = 3;

// Covers array rows 1 to 141 without a gap; the breaks between blocks leave the template's own
// rows untouched. The last number is how many of the 7 columns are written: rows 12 to 16 fill
// just D30:D34, and counts in their other columns would be dropped.
constexpr std::array<RowBlock, 32> kSheet1 = {{
    {1, 4, 12, E, 5},      {5, 8, 17, E, 5},      {9, 11, 24, E, 5},     {12, 16, 30, D, 1},
    {17, 19, 38, E, 6},    {20, 22, 42, E, 6},    {23, 27, 46, E, 6},    {28, 31, 52, E, 6},
    {32, 33, 59, E, 7},    {34, 38, 62, E, 7},    {39, 42, 68, E, 7},    {43, 44, 77, E, 6},
    {45, 49, 80, E, 6},    {50, 53, 86, E, 6},    {54, 59, 91, E, 6},    {60, 67, 100, E, 5},
    {68, 73, 109, E, 5},   {74, 79, 116, E, 5},   {80, 85, 123, E, 5},   {86, 93, 132, E, 6},
    {94, 99, 141, E, 6},   {100, 105, 153, E, 6}, {106, 111, 160, E, 6}, {112, 115, 169, E, 6},
    {116, 121, 174, E, 6}, {122, 124, 181, E, 6}, {125, 128, 187, E, 6}, {129, 131, 192, E, 6},
    {132, 134, 199, F, 4}, {135, 135, 205, F, 4}, {136, 137, 208, E, 2}, {138, 141, 213, E, 2},
}};
// Row 20 is out of order on purpose: it goes to sheet row 15, between array row 1 on row 14 and
// array rows 2 to 7 on rows 16 to 21. Merging the first blocks would shift those lines.
constexpr std::array<RowBlock, 5> kSheet2 = {{
    {1, 1, 14, C, 13}, {20, 20, 15, C, 13}, {2, 7, 16, C, 13}, {8, 13, 27, C, 12}, {14, 19, 36, C, 5},
}};

}  // namespace

std::span<const RowBlock> sheet1_map() { return kSheet1; }
std::span<const RowBlock> sheet2_map() { return kSheet2; }

}  // namespace nutrition

namespace {

using nutrition::kColumns1;
using nutrition::kColumns2;
using nutrition::kRows1;
using nutrition::kRows2;

const RulePlan& nutrition_rules() {
  // Parsed on first use and shared by all later runs.
  static const RulePlan plan(RuleTable::parse(rule_tables::r_nutricion_fto_name, rule_tables::r_nutricion_fto));
  return plan;
}

class Nutrition final : public TemplateReport {
 public:
  explicit Nutrition(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    // No template is named for a period ending before 2015.
    if (year < 2015) return std::nullopt;
    return std::string("Reporte_Nutrición_2015");
  }
  void zero_counters() override {
    nutricion1_act_.assign(kRows1 * kColumns1, 0);
    nutricion2_act_.assign(kRows2 * kColumns2, 0);
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  void write(workbook::Sheet& sheet, std::span<const nutrition::RowBlock> map, const std::vector<double>& counts,
             size_t columns, std::string_view ldescentidad, std::string_view ccriterio, uint32_t date_row);

  Session& session_;
  std::vector<double> nutricion1_act_;  // row-major, 141 rows by 7 columns
  std::vector<double> nutricion2_act_;  // row-major, 20 rows by 13 columns
};

void Nutrition::p_ReportesX() {
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const RulePlan& plan = nutrition_rules();
  // Target "n1(ROW,COL)" counts in the first array, "n2(ROW,COL)" in the second.
  std::vector<double*> cell_of(plan.target_count());
  for (size_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    unsigned array = 0, row = 0, col = 0;
    const bool parsed = std::sscanf(name.c_str(), "n%u(%u,%u)", &array, &row, &col) == 3;
    // An array number other than 1 or 2 takes the second grid's limits here for the moment; the
    // next check refuses it before any cell is addressed.
    const size_t rows = array == 1 ? kRows1 : kRows2, columns = array == 1 ? kColumns1 : kColumns2;
    // Rows and columns are 1-based, and a zero has to be refused before the unsigned subtraction
    // below, where it would wrap round to a huge index. The exception stops the report before
    // anything is counted.
    if (!parsed || (array != 1 && array != 2) || row < 1 || row > rows || col < 1 || col > columns)
      throw std::logic_error(fmt::format("the nutrition rules name no cell: {}", name));
    // "n1(2,3)" becomes index (2 - 1) * 7 + 2 = 9 of the first grid; "n2(20,13)" becomes 19 * 13 +
    // 12 = 259, the last of the second grid's 260 cells.
    cell_of[t] = &(array == 1 ? nutricion1_act_ : nutricion2_act_)[(row - 1) * columns + (col - 1)];
  }
  count_by_rules(
      session_, plan, [](const dbf::Row&) { return std::string_view("1"); },  // one key: the columns are rules'
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& cell : cells) cell.apply(*cell_of[cell.target]);
      });
  // The record area's filter is dropped once the pass has finished.
  ladata.clear_filter();
}

void Nutrition::write(workbook::Sheet& sheet, std::span<const nutrition::RowBlock> map,
                      const std::vector<double>& counts, size_t columns, std::string_view ldescentidad,
                      std::string_view ccriterio, uint32_t date_row) {
  sheet.set_text(5, 4, ldescentidad);
  sheet.set_text(6, 4, session_.state._cperiodo);
  sheet.set_text(8, 4, ccriterio);
  // `columns` is the width of the whole grid and gives the step from row to row, while
  // `block.columns` limits what is written. Mixing them up would read the wrong cells for each
  // block narrower than the grid.
  for (const nutrition::RowBlock& block : map)
    for (uint32_t row = block.first; row <= block.last; ++row)
      for (uint32_t c = 0; c < block.columns; ++c)
        sheet.set_number(block.sheet_row + (row - block.first), block.sheet_column + c, counts[(row - 1) * columns + c]);
  // Column 14 is N. The row differs by sheet, N224 on the first and N43 on the second, below the
  // last block of each.
  sheet.set_text(date_row, 14, run_date_text(today()));
}

void Nutrition::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  const std::string& arch_xls = session_.state.arch_xls;
  // Both sheets are looked up before either is written: a template without one is refused whole.
  workbook::Sheet& first = template_sheet(book, "Reporte1", arch_xls);
  workbook::Sheet& second = template_sheet(book, "Reporte2", arch_xls);
  write(first, nutrition::sheet1_map(), nutricion1_act_, kColumns1, ldescentidad, ccriterio, 224);
  write(second, nutrition::sheet2_map(), nutricion2_act_, kColumns2, ldescentidad, ccriterio, 43);
}

}  // namespace

std::string_view r_nutricion_fto_rules() { return rule_tables::r_nutricion_fto; }

void r_nutricion_fto(Session& session) {
  Nutrition report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
