/*
 * Counts the period's records into planif_act through the shared counter-array code and copies the
 * array to the template. One table of blocks ties array cells to sheet cells, and it is used both
 * to refuse rule targets the sheet does not show and to write the counts. zero_counters must run
 * before p_ReportesX, because the counting indexes the array without sizing it.
 */
#include "talvero/reports/programmes/sexual_reproductive/r_planif_fto.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_planif_fto.h"
#include "talvero/reports/programmes/sexual_reproductive/counter_array.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace family_planning {
namespace {

// The first two blocks interleave on the sheet: odd array rows hold ten columns, even ones eight.
// (3,5) goes to row 3 + 16 = 19, column 5 + 7 = 12, which is L19. A column factor of 2 leaves
// every other sheet column untouched.
constexpr std::array<CellBlock, 11> kCellMap = {{
    {1, 13, 2, 1, 10, 16, 1, 7},  // method count rows: H17:Q29, odd sheet rows
    {2, 14, 2, 1, 8, 16, 1, 7},   // method quantity rows: H18:O30, even sheet rows
    {15, 20, 1, 1, 10, 16, 1, 7}, // H31:Q36
    {33, 36, 1, 1, 4, 9, 2, 6},   // H, J, L, N of rows 42-45
    {39, 39, 1, 1, 1, 9, 1, 10},  // K48
    {40, 40, 1, 1, 1, 9, 1, 10},  // K49
    {37, 37, 1, 1, 2, 13, 1, 2},  // C50:D50
    {38, 38, 1, 1, 3, 12, 1, 4},  // E50:G50
    {21, 24, 1, 1, 6, 33, 1, 4},  // E54:J57
    {25, 26, 1, 1, 6, 34, 1, 4},  // E59:J60
    {27, 32, 1, 1, 1, 36, 1, 8},  // I63:I68
}};

size_t mapped_cells() {
  size_t n = 0;
  // The step counts only the rows a block really takes: rows 1 to 13 by 2 are 12 / 2 + 1 = 7,
  // times 10 columns, 70 cells.
  for (const CellBlock& b : kCellMap) n += ((b.last - b.first) / b.step + 1) * (b.last_col - b.first_col + 1);
  return n;
}

}  // namespace

std::span<const CellBlock> cell_map() {
  // The check runs on the first call only. If it throws, the static stays uninitialised and the
  // next call checks again.
  static const bool checked = [] {
    if (mapped_cells() != kMappedCells)
      throw std::logic_error(fmt::format("the family-planning cell map writes {} cells, not {}", mapped_cells(), kMappedCells));
    return true;
  }();
  (void)checked;
  return kCellMap;
}

std::optional<SheetCell> sheet_cell(uint32_t row, uint32_t col) {
  // The remainder test sends an even row past the first block to the second, whose columns end at
  // 8, so (2,9) has no sheet cell although it lies inside the array.
  for (const CellBlock& b : cell_map())
    if (b.first <= row && row <= b.last && (row - b.first) % b.step == 0 && b.first_col <= col && col <= b.last_col)
      return SheetCell{static_cast<uint32_t>(static_cast<int32_t>(row) + b.row_shift),
                       static_cast<uint32_t>(static_cast<int32_t>(b.col_factor * col) + b.col_shift)};
  return std::nullopt;
}

}  // namespace family_planning

namespace {

using family_planning::kColumns;
using family_planning::kRows;

const sexual_reproductive::CounterArrayRules& family_planning_rules() {
  // A target such as planif_act(2,9) therefore stops the load with an error instead of counting
  // where nobody would see it.
  static const sexual_reproductive::CounterArrayRules rules = sexual_reproductive::compile_counter_rules(
      rule_tables::r_planif_fto_name, rule_tables::r_planif_fto, "planif_act", kColumns,
      [](uint32_t row, uint32_t col) { return family_planning::sheet_cell(row, col).has_value(); });
  return rules;
}

class FamilyPlanning final : public TemplateReport {
 public:
  explicit FamilyPlanning(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override {
    return std::string("205_Reporte_Planificacion_Familiar_Fto2017");
  }
  void zero_counters() override { planif_act_.assign(kRows * kColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<double> planif_act_;  // row-major, 40 rows by 10 columns
};

void FamilyPlanning::p_ReportesX() { sexual_reproductive::count_into(session_, family_planning_rules(), planif_act_); }

void FamilyPlanning::SendExcelX(workbook::Workbook& book, std::string_view, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Reporte1", session_.state.arch_xls);
  sheet.set_text(8, 4, session_.state._cperiodo);
  sheet.set_text(8, 8, session_.state._centinombre);
  sheet.set_text(10, 8, ccriterio);
  for (const family_planning::CellBlock& b : family_planning::cell_map())
    for (uint32_t r = b.first; r <= b.last; r += b.step)
      for (uint32_t c = b.first_col; c <= b.last_col; ++c) {
        // The loops stay inside a block, so a sheet cell is always found; no two blocks share an
        // array row, so it is this block's own. (3,5) reads place 2 * 10 + 4 = 24.
        const family_planning::SheetCell at = *family_planning::sheet_cell(r, c);
        sheet.set_number(at.row, at.col, planif_act_[(r - 1) * kColumns + (c - 1)]);
      }
}

}  // namespace

std::string_view r_planif_fto_rules() { return rule_tables::r_planif_fto; }

void r_planif_fto(Session& session) {
  FamilyPlanning report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
