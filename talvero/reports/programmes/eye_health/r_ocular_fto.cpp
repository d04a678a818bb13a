/*
 * Counts the period's records into a matrix of 97 rows by 8 age columns and copies it onto one
 * template sheet. A rule plan, parsed once per process, decides which rows a record adds to, and
 * its encoded age decides the column. run_template_report drives an EyeHealth object through its
 * overrides: zero_counters must size the matrix before p_ReportesX adds to it, and SendExcelX then
 * reads the totals. The row map alone links matrix rows to sheet rows.
 */
#include "talvero/reports/programmes/eye_health/r_ocular_fto.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_ocular_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace eye_health {
namespace {

// The upper end of each age column's band of encoded ages; the first starts at 1, the last
// has no end.
constexpr std::array<int64_t, kAgeColumns - 1> kColumnEnds = {102, 105, 111, 117, 129, 149, 159};

// The blocks cover array rows 1 to 97 once each, in rising sheet order, which is why 96 and 97
// stand between 16 and 17. A gap would leave a counted row unwritten; an overlap would write it
// twice.
constexpr std::array<RowBlock, 25> kRowMap = {{
    {1, 5, 11},    {6, 15, 17},   {16, 16, 28},  {96, 96, 29},  {97, 97, 30},  {17, 17, 31},  {18, 24, 33},
    {25, 26, 41},  {27, 30, 45},  {31, 45, 50},  {46, 48, 67},  {49, 51, 71},  {52, 54, 75},  {55, 57, 79},
    {58, 60, 83},  {61, 63, 87},  {64, 65, 91},  {66, 72, 94},  {73, 74, 103}, {75, 78, 107}, {79, 79, 113},
    {80, 81, 115}, {82, 85, 118}, {86, 91, 123}, {92, 95, 130},
}};

}  // namespace

std::optional<size_t> age_column(int64_t edad) {
  if (edad < 1) return std::nullopt;
  // An age equal to an end stays in that column: 102 gives 1, 103 gives 2, 160 gives 8. The bound
  // on the column is tested first, so the last column never looks up an end.
  size_t column = 1;
  while (column < kAgeColumns && edad > kColumnEnds[column - 1]) ++column;
  return column;
}

std::span<const RowBlock> row_map() { return kRowMap; }

uint32_t sheet_row(uint32_t row) {
  for (const RowBlock& b : kRowMap)
    if (b.first <= row && row <= b.last) return b.sheet_row + (row - b.first);
  throw std::out_of_range(fmt::format("the eye-health report has no row {}", row));
}

}  // namespace eye_health

namespace {

using eye_health::kAgeColumns;
using eye_health::kRows;

// Record keys: the age column as one character, "0" for a record in none.
constexpr std::string_view kColumnKeys = "012345678";

const RulePlan& eye_health_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_ocular_fto_name, rule_tables::r_ocular_fto));
  return plan;
}

class EyeHealth final : public TemplateReport {
 public:
  explicit EyeHealth(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < 2013) return std::nullopt;
    return std::string("213_Reporte_Ocular_Fto2014");
  }
  void zero_counters() override { ocular_act_.assign(kRows * kAgeColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<int64_t> ocular_act_;  // row-major, 97 rows by 8 age columns
};

void EyeHealth::p_ReportesX() {
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const dbf::Field edad = ladata.table().field("edad");
  const RulePlan& plan = eye_health_rules();
  // Target "rNN" counts in array row NN.
  std::vector<size_t> row_of(plan.target_count());
  for (size_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    // "r05" gives 5 and is kept as index 4. Two digits can still say 00, 98 or 99, which the range
    // test rejects before they index the matrix.
    const size_t row = name.size() == 3 && name[0] == 'r' ? std::stoul(name.substr(1)) : 0;
    if (row < 1 || row > kRows) throw std::logic_error(fmt::format("the eye-health rules name no row: {}", name));
    row_of[t] = row - 1;
  }
  count_by_rules(
      session_, plan,
      [&](const dbf::Row& row) {
        const std::optional<size_t> column = eye_health::age_column(row.integer(edad));
        // The key is a view into a constant string, so it stays valid after the lambda returns.
        return kColumnKeys.substr(column.value_or(0), 1);
      },
      [&](std::string_view key, std::span<const CountedCell> cells) {
        const size_t column = static_cast<size_t>(key[0] - '0');
        if (column == 0) return;  // an encoded age in no column counts nowhere
        for (const CountedCell& cell : cells) {
          // Row 17, column 3 is element 16 * 8 + 2 = 130.
          int64_t& total = ocular_act_[row_of[cell.target] * kAgeColumns + (column - 1)];
          // A reset cell replaces the total so far, so the outcome depends on the order in which
          // cells arrive.
          total = cell.reset ? static_cast<int64_t>(cell.delta) : total + static_cast<int64_t>(cell.delta);
        }
      });
  ladata.clear_filter();
}

void EyeHealth::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  sheet.set_text(4, 2, session_.state._cperiodo);
  sheet.set_text(5, 2, ldescentidad);
  sheet.set_text(6, 2, ccriterio);
  // Every counter is written, zeros included. The last block ends on sheet row 133, just above the
  // date in row 134.
  for (const eye_health::RowBlock& block : eye_health::row_map()) {
    for (uint32_t row = block.first; row <= block.last; ++row) {
      const uint32_t at = block.sheet_row + (row - block.first);
      for (size_t c = 0; c < kAgeColumns; ++c)
        sheet.set_number(at, eye_health::kFirstSheetColumn + static_cast<uint32_t>(c),
                         static_cast<double>(ocular_act_[(row - 1) * kAgeColumns + c]));
    }
  }
  sheet.set_text(134, 9, run_date_text(today()));
}

}  // namespace

std::string_view r_ocular_fto_rules() { return rule_tables::r_ocular_fto; }

void r_ocular_fto(Session& session) {
  EyeHealth report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
