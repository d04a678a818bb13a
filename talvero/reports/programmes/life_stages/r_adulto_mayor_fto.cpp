/*
 * Counts older adults' care records by activity row and by age band and sex, then copies the
 * counts into a template sheet. The rule table names the rows and defines the age bands, while the
 * column is worked out from a record's age and sex and serves as its key during the pass. Column 0
 * means the record counts nowhere. The counters must be zeroed before the pass, which also sizes
 * them, and the sheet is written afterwards.
 */
#include "talvero/reports/programmes/life_stages/r_adulto_mayor_fto.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_adulto_mayor_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/life_stages/age_class.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace older_adult {
namespace {

// The blocks run through array rows 1 to 64 without a gap, but at least one sheet row is left
// untouched between neighbouring blocks: rows 1-4 fill sheet rows 12-15 and row 5 starts at 17.
constexpr std::array<RowBlock, 21> kRowMap = {{
    {1, 4, 12},   {5, 6, 17},   {7, 13, 20},  {14, 18, 28}, {19, 22, 35}, {23, 25, 40}, {26, 28, 44},
    {29, 32, 48}, {33, 36, 53}, {37, 40, 58}, {41, 42, 64}, {43, 45, 67}, {46, 47, 71}, {48, 50, 74},
    {51, 52, 78}, {53, 54, 81}, {55, 56, 84}, {57, 59, 87}, {60, 62, 91}, {63, 63, 95}, {64, 64, 97},
}};

const RuleTable& table() {
  static const RuleTable parsed = RuleTable::parse(rule_tables::r_adulto_mayor_fto_name, rule_tables::r_adulto_mayor_fto);
  return parsed;
}

}  // namespace

// Each band takes two neighbouring columns, males first: band 1 gives 1 and 2, and a female in
// band 2 gives 2 * 2 + 2 - 2 = 4. An age outside the bands, or another sex, gives 0.
size_t column(int64_t edad, char sexo) {
  const size_t nsexo = sexo == 'M' ? 1 : sexo == 'F' ? 2 : 0;
  if (nsexo == 0) return 0;
  // The band is data of the rule table, the column its arithmetic.
  static const AgeClassDefinition& gedad = life_stages::age_class(table(), "gedad");
  const int64_t band = life_stages::age_class_value(gedad, edad);
  return band == 0 ? 0 : static_cast<size_t>(2 * band) + nsexo - 2;
}

std::span<const RowBlock> row_map() { return kRowMap; }

}  // namespace older_adult

namespace {

using older_adult::kColumns;
using older_adult::kRows;

// Record keys: the column as one character, "0" for a record counted nowhere.
constexpr std::string_view kColumnKeys = "0123456";

const RulePlan& older_adult_rules() {
  static const RulePlan plan(older_adult::table());
  return plan;
}

class OlderAdult final : public TemplateReport {
 public:
  explicit OlderAdult(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < 2012) return std::nullopt;
    return std::string("Reporte_Adulto_Mayor_2016");
  }
  // Sizes the array as well as clearing it, so it must run before the pass indexes it.
  void zero_counters() override { adulto_may_act_.assign(kRows * kColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<double> adulto_may_act_;  // row-major, 64 rows by 6 columns
};

void OlderAdult::p_ReportesX() {
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const dbf::Field edad = ladata.table().field("edad");
  const dbf::Field sexo = ladata.table().field("sexo");
  const RulePlan& plan = older_adult_rules();
  // Target "rNN" counts in array row NN.
  std::vector<size_t> row_of(plan.target_count());
  for (size_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    // "r07" gives row 7, stored as 6. A name of another length or first letter becomes row 0 and
    // is refused by the range check below.
    const size_t row = name.size() == 3 && name[0] == 'r' ? std::stoul(name.substr(1)) : 0;
    if (row < 1 || row > kRows) throw std::logic_error(fmt::format("the older-adult rules name no row: {}", name));
    row_of[t] = row - 1;
  }
  CountingOptions options;
  // Sets only a lower age limit; above it, the age bands decide.
  options.also = [&](const dbf::Row& row) { return row.integer(edad) >= older_adult::kFirstAge; };
  count_by_rules(
      session_, plan,
      [&](const dbf::Row& row) {
        const std::string_view sex = row.raw(sexo);
        // The key string covers columns 0 to 6, so the rule table's bands must stay within 0 to 3;
        // a fourth band needs more keys and more array columns. An empty sex field is read as a
        // blank and gets key "0".
        return kColumnKeys.substr(older_adult::column(row.integer(edad), sex.empty() ? ' ' : sex[0]), 1);
      },
      [&](std::string_view key, std::span<const CountedCell> cells) {
        const size_t column = static_cast<size_t>(key[0] - '0');
        if (column == 0) return;  // a sex other than M or F counts nowhere
        // With 6 columns, row 7 and column 4 are counted at 6 * 6 + 3 = 39.
        for (const CountedCell& cell : cells) cell.apply(adulto_may_act_[row_of[cell.target] * kColumns + (column - 1)]);
      },
      options);
  ladata.clear_filter();
}

// The criteria text is not written in this report, so its parameter stays unnamed.
void OlderAdult::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) {
  workbook::Sheet& sheet = template_sheet(book, "Reporte", session_.state.arch_xls);
  sheet.set_text(5, 4, session_.state._cperiodo);
  sheet.set_text(6, 4, ldescentidad);
  // The row map moves rows only; the six columns stay side by side from kFirstSheetColumn on.
  // Array row 8, second in the block 7-13, goes to sheet row 20 + 1 = 21.
  for (const older_adult::RowBlock& block : older_adult::row_map())
    for (uint32_t row = block.first; row <= block.last; ++row)
      for (size_t c = 0; c < kColumns; ++c)
        sheet.set_number(block.sheet_row + (row - block.first), older_adult::kFirstSheetColumn + static_cast<uint32_t>(c),
                         adulto_may_act_[(row - 1) * kColumns + c]);
}

}  // namespace

std::string_view r_adulto_mayor_fto_rules() { return rule_tables::r_adulto_mayor_fto; }

void r_adulto_mayor_fto(Session& session) {
  OlderAdult report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
