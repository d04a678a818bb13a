/*
 * Counts adolescent care records into a small array by one rule table, then copies the array into
 * fixed cells of a template sheet. The rule table supplies both the targets and the two age
 * classes. Each record is reduced to a two-digit key made of those classes, and the key together
 * with the kind of target decides which columns it adds to. The counters must be zeroed before the
 * pass, since that also sizes the array, and the sheet is filled after it through the row map.
 */
#include "talvero/reports/programmes/life_stages/r_adolescente.h"

#include <fmt/format.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_adolescente.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/life_stages/age_class.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace adolescent {
namespace {

// Sheet columns by letter.
constexpr uint32_t D = 4, E = 5, F = 6, G = 7, H = 8, I = 9, J = 10, K = 11, L = 12;

// Blocks may share sheet rows as long as their columns differ: array rows 108-111 land on sheet
// rows 152-155 in F and G, and rows 112-114 on 153-155 in K and L. A 0 leaves that array column
// unwritten, so row 115 shows only its columns 2 and 3, in K and L.
constexpr std::array<RowBlock, 24> kRowMap = {{
    {1, 14, 10, {I, J, K}},      {16, 25, 26, {I, J, K}},   {26, 33, 38, {I, J, K}},   {138, 138, 46, {I, J, K}},
    {34, 38, 49, {I, J, K}},     {39, 44, 55, {I, J, K}},   {45, 46, 63, {J, K, L}},   {47, 50, 66, {J, K, L}},
    {51, 52, 72, {G, H, I}},     {53, 68, 76, {J, K, L}},   {69, 71, 93, {J, K, L}},   {72, 75, 97, {J, K, L}},
    {76, 78, 103, {J, K, L}},    {79, 80, 108, {K, L, 0}},  {128, 137, 110, {K, L, 0}}, {81, 100, 121, {J, K, L}},
    {101, 107, 143, {I, J, K}},  {108, 111, 152, {F, G, 0}}, {112, 114, 153, {K, L, 0}}, {115, 115, 159, {0, K, L}},
    {119, 119, 158, {F, 0, 0}},  {116, 118, 160, {J, 0, 0}}, {126, 127, 161, {D, E, 0}}, {120, 125, 165, {G, H, 0}},
}};

// Parsed on first use and kept, so the plan and both age classes are drawn from the same table.
const RuleTable& table() {
  static const RuleTable parsed = RuleTable::parse(rule_tables::r_adolescente_name, rule_tables::r_adolescente);
  return parsed;
}

}  // namespace

std::span<const RowBlock> row_map() { return kRowMap; }

}  // namespace adolescent

namespace {

using adolescent::kColumns;
using adolescent::kRows;

// How a target adds: to the bracket columns, to the early-age column, or to its own cell.
struct Target {
  enum class Family { Bracket, Early, Cell } family;
  size_t row;     // 0-based
  size_t column;  // Cell: 0-based
};

// Rule names count from 1 and the result from 0: "a(12,3)" becomes a cell at row 11, column 2, and
// "b015" a bracket row at 14, its leading zero read as decimal. Bracket and early targets leave
// the column at 0 because the record's key picks it later.
Target target_of(const std::string& name) {
  unsigned row = 0, column = 0;
  Target t{Target::Family::Cell, 0, 0};
  if (std::sscanf(name.c_str(), "a(%u,%u)", &row, &column) == 2 && column >= 1 && column <= kColumns) {
    t.column = column - 1;
  } else if (name.size() == 4 && (name[0] == 'b' || name[0] == 'e')) {
    t.family = name[0] == 'b' ? Target::Family::Bracket : Target::Family::Early;
    row = static_cast<unsigned>(std::stoul(name.substr(1)));
  }
  if (row < 1 || row > kRows) throw std::logic_error(fmt::format("the adolescent rules name no row: {}", name));
  t.row = row - 1;
  return t;
}

// Record keys: gedad then edadx, one digit each.
constexpr std::string_view kKeys[3][3] = {{"00", "01", "02"}, {"10", "11", "12"}, {"20", "21", "22"}};

const RulePlan& adolescent_rules() {
  static const RulePlan plan(adolescent::table());
  return plan;
}

class Adolescent final : public TemplateReport {
 public:
  explicit Adolescent(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < 2012) return std::nullopt;
    return std::string("Reporte_Adolescente_2015");
  }
  // The array is empty until this runs, and the pass indexes it directly, so this must come first.
  void zero_counters() override { adolesc_act_.assign(kRows * kColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  std::vector<double> adolesc_act_;  // row-major, 138 rows by 3 columns
};

void Adolescent::p_ReportesX() {
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const dbf::Field edad = ladata.table().field("edad");
  const RulePlan& plan = adolescent_rules();
  std::vector<Target> targets;
  // Names are parsed once here, in plan order, so that a cell's target number indexes this list
  // during the pass.
  for (size_t t = 0; t < plan.target_count(); ++t) targets.push_back(target_of(plan.target(t)));
  const AgeClassDefinition& gedad = life_stages::age_class(adolescent::table(), "gedad");
  const AgeClassDefinition& edadx = life_stages::age_class(adolescent::table(), "edadx");
  CountingOptions options;
  options.also = [&](const dbf::Row& row) {
    const int64_t age = row.integer(edad);
    return adolescent::kFirstAge <= age && age <= adolescent::kLastAge;
  };
  count_by_rules(
      session_, plan,
      [&](const dbf::Row& row) {
        const int64_t age = row.integer(edad);
        // Both classes index kKeys, so the rule table must keep gedad and edadx within 0 to 2. The
        // views point at literals and stay valid after the lambda returns.
        return kKeys[life_stages::age_class_value(gedad, age)][life_stages::age_class_value(edadx, age)];
      },
      [&](std::string_view key, std::span<const CountedCell> cells) {
        const size_t bracket = static_cast<size_t>(key[0] - '0'), early = static_cast<size_t>(key[1] - '0');
        for (const CountedCell& cell : cells) {
          const Target& t = targets[cell.target];
          double* row = &adolesc_act_[t.row * kColumns];
          switch (t.family) {
            case Target::Family::Bracket:
              // A record aged 108 or 109 has no bracket column and adds nothing.
              if (bracket == 0) break;
              cell.apply(row[bracket - 1]);
              // The third column repeats part of the bracket count: key "12" adds to columns 1 and
              // 3, key "11" to column 1 alone.
              if (early == 2) cell.apply(row[2]);
              break;
            case Target::Family::Early:
              // Early class 1 goes to column 1 and class 2 to column 2, whatever the bracket;
              // class 0 adds nothing.
              if (early != 0) cell.apply(row[early - 1]);
              break;
            case Target::Family::Cell:
              cell.apply(row[t.column]);
              break;
          }
        }
      },
      options);
  // Leaves the shared work area unfiltered for whatever uses it next.
  ladata.clear_filter();
}

void Adolescent::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  sheet.set_text(5, 4, ldescentidad);
  sheet.set_text(5, 8, session_.state._cperiodo);
  sheet.set_text(6, 8, ccriterio);
  // Array row 3 lies in the first block, 1-14 from sheet row 10, so its column 2 is read at (3 -
  // 1) * 3 + 1 = 7 and written to J12. Zero counts are written too.
  for (const adolescent::RowBlock& block : adolescent::row_map())
    for (uint32_t row = block.first; row <= block.last; ++row)
      for (size_t c = 0; c < kColumns; ++c)
        if (block.columns[c] != 0)
          sheet.set_number(block.sheet_row + (row - block.first), block.columns[c], adolesc_act_[(row - 1) * kColumns + c]);
  sheet.set_text(173, 11, run_date_text(today()));
}

}  // namespace

std::string_view r_adolescente_rules() { return rule_tables::r_adolescente; }

void r_adolescente(Session& session) {
  Adolescent report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
