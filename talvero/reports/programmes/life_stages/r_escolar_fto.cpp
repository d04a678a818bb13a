#include "talvero/reports/programmes/life_stages/r_escolar_fto.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rule_tables/r_escolar_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/life_stages/care_unit.h"
#include "talvero/reports/programmes/life_stages/grid_targets.h"
#include "talvero/reports/programmes/life_stages/morbidity_tally.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

using life_stages::MorbidityTally;

constexpr int64_t kSchoolHealthUnit = 302305;
constexpr uint32_t kRows = 75, kColumns = 24, kAgeColumns = 12;

// Where array rows first-last go on "Hoja1": columns first_col-last_col (array columns, the
// sheet's being 2 further right) from sheet row `sheet_row` on.
struct Block {
  uint32_t first, last, first_col, last_col, sheet_row;
};
constexpr Block kCellMap[] = {
    {1, 9, 1, 12, 12},    {10, 11, 1, 24, 25},  {12, 13, 1, 6, 36},  {15, 16, 1, 5, 46},
    {15, 16, 7, 7, 46},   {15, 16, 9, 9, 46},   {17, 17, 6, 6, 48},  {17, 17, 8, 9, 48},
    {18, 26, 4, 12, 56},  {61, 63, 4, 12, 756}, {64, 64, 4, 5, 759}, {65, 65, 5, 5, 760},
    {66, 75, 4, 12, 761},
};
// The diagnosis pairs: pair k of rows 25 + 2k and 26 + 2k on sheet rows 70 + 3k and 71 + 3k
// (k 1-13), then pair k of rows 51 + 2k, 52 + 2k on 116 + 3k, 117 + 3k (k 1-4).
struct PairBlock {
  uint32_t pairs, first_row, sheet_row;  // first_row, sheet_row: those of pair 1's men
};
constexpr PairBlock kPairMap[] = {{13, 27, 73}, {4, 53, 119}};
constexpr uint32_t kFirstMorbidityRow = 139;  // group 1's men; 3 rows a group

const RulePlan& school_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_escolar_fto_name, rule_tables::r_escolar_fto));
  return plan;
}

// The age column of an encoded age: 103 (3 years) is 4, ..., 111 is 12; 0 for other ages.
size_t age_column(int64_t edad) { return edad >= 103 && edad <= 111 ? static_cast<size_t>(edad - 99) : 0; }

class SchoolHealth final : public TemplateReport {
 public:
  explicit SchoolHealth(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < 2013) return std::nullopt;
    return std::string("215_Reporte_Salud_Escolar_Fto2015");
  }
  void zero_counters() override {
    escolar_act_.assign(kRows * kColumns, 0);
    morbidity_.reset();
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  double cell(uint32_t row, uint32_t col) const { return escolar_act_[(row - 1) * kColumns + (col - 1)]; }

  Session& session_;
  std::vector<double> escolar_act_;  // row-major, 75 rows by 24 columns
  std::optional<life_stages::DiagnosisClasses> classes_;
  std::optional<MorbidityTally> morbidity_;  // rows 2g - 1 and 2g by age column 4-12
};

void SchoolHealth::p_ReportesX() {
  // Read before any record is counted, so that a missing table fails the run at once.
  classes_.emplace(life_stages::DiagnosisClasses::load(session_.state._pathdatos));
  morbidity_.emplace(*classes_, kAgeColumns, counting_workers());
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const dbf::Field cod_servsa = ladata.table().field("cod_servsa");

  const RulePlan& plan = school_rules();
  const std::vector<size_t> cell_of = life_stages::grid_cells(plan, "esc", kRows, kColumns);
  CountingOptions options;
  options.also = [&](const dbf::Row& row) { return life_stages::care_unit_is(row.raw(cod_servsa), kSchoolHealthUnit); };
  options.visit = [&](size_t worker, const RecordItems& record) {
    morbidity_->count(worker, record, age_column(record.edad()));
  };
  count_by_rules(
      session_, plan, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& c : cells) c.apply(escolar_act_[cell_of[c.target]]);
      },
      options);
  ladata.clear_filter();
}

void SchoolHealth::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  sheet.set_text(4, 3, session_.state._cperiodo);
  sheet.set_text(4, 8, ldescentidad);
  sheet.set_text(5, 8, ccriterio);
  for (const Block& b : kCellMap)
    for (uint32_t r = b.first; r <= b.last; ++r)
      for (uint32_t c = b.first_col; c <= b.last_col; ++c)
        sheet.set_number(b.sheet_row + (r - b.first), c + 2, cell(r, c));
  for (const PairBlock& p : kPairMap)
    for (uint32_t k = 0; k < p.pairs; ++k)
      for (uint32_t c = 4; c <= kAgeColumns; ++c) {
        sheet.set_number(p.sheet_row + 3 * k, c + 2, cell(p.first_row + 2 * k, c));
        sheet.set_number(p.sheet_row + 3 * k + 1, c + 2, cell(p.first_row + 2 * k + 1, c));
      }
  for (uint32_t g = 1; g <= life_stages::kMorbidityGroups; ++g)
    for (uint32_t c = 4; c <= kAgeColumns; ++c) {
      const uint32_t at = kFirstMorbidityRow + 3 * (g - 1);
      sheet.set_number(at, c + 2, static_cast<double>(morbidity_->total(2 * g - 1, c)));
      sheet.set_number(at + 1, c + 2, static_cast<double>(morbidity_->total(2 * g, c)));
    }
  sheet.set_text(772, 14, run_date_text(today()));
}

}  // namespace

std::string_view r_escolar_fto_rules() { return rule_tables::r_escolar_fto; }

void r_escolar_fto(Session& session) {
  SchoolHealth report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
