/*
 * Counts the period's records by the tuberculosis rules and writes each counter to a fixed cell of
 * the sheet "Hoja1". r_tbc_fto passes a Tuberculosis object to run_template_report; p_ReportesX
 * fills tbc_act_, and SendExcelX reads it back by target name through the tables below. A name in
 * those tables must therefore match a target of the rule table, and its row must match the
 * template.
 */
#include "talvero/reports/programmes/communicable/r_tbc_fto.h"

#include <fmt/format.h>

#include <array>
#include <span>
#include <optional>
#include <string>

#include "rule_tables/r_tbc_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/plan_totals.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr int kFirstYear = 2014;
constexpr std::string_view kTemplate = "208_Reporte_TBC_Fto2014";

// The cell map of tbc_act on "Hoja1". A group's counters go to its row, one column each; a
// single counter to its cell. Counters 133-135 have no rule and are written as 0.
constexpr std::array<uint32_t, 5> kLifeStageColumns = {7, 10, 13, 16, 19};  // G J M P S
// Two neighbouring columns out of every three, from D and E to Y and Z. The third (F, I, L and so
// on) is not written here, so it keeps what the template holds.
constexpr std::array<uint32_t, 16> kBandColumns = {4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26};
constexpr uint32_t kColumnV = 22;

struct GroupRow {
  std::string_view target;  // the group's rule, its counters target_1, target_2, ...
  uint32_t row;
};
// The number in a name is that of the group's first counter. With five counters a group, tbc002
// covers 2 to 6 and the next group is tbc007.
constexpr GroupRow kLifeStageGroups[] = {
    {"tbc002", 17}, {"tbc007", 18}, {"tbc012", 19}, {"tbc025", 33}, {"tbc030", 34}, {"tbc035", 35},
    {"tbc040", 36}, {"tbc045", 38}, {"tbc050", 39}, {"tbc055", 43}, {"tbc060", 44}, {"tbc065", 45},
    {"tbc070", 49}, {"tbc075", 50}, {"tbc080", 51}, {"tbc085", 53}, {"tbc090", 58}, {"tbc095", 59},
    {"tbc100", 60}, {"tbc105", 61}, {"tbc110", 64}, {"tbc115", 65}, {"tbc120", 66}, {"tbc125", 67},
};
// Here a group has sixteen counters, so the names step by 16: 227, 243, 259 and on to 307.
constexpr GroupRow kBandGroups[] = {
    {"tbc227", 114}, {"tbc243", 115}, {"tbc259", 116}, {"tbc275", 117}, {"tbc291", 119}, {"tbc307", 120},
};
struct SingleCell {
  std::string_view target;
  uint32_t row;  // in column V
};
constexpr SingleCell kSingles[] = {
    {"tbc001", 12}, {"tbc017", 21}, {"tbc018", 22}, {"tbc019", 23}, {"tbc020", 24},
    {"tbc021", 25}, {"tbc022", 26}, {"tbc023", 28}, {"tbc024", 29}, {"tbc130", 69},
    {"tbc131", 70}, {"tbc132", 71}, {"tbc133", 72}, {"tbc134", 73}, {"tbc135", 74},
};

// Parsed at the first call and kept until the program ends, so later runs of the report share one
// plan.
const RulePlan& tuberculosis_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_tbc_fto_name, rule_tables::r_tbc_fto));
  return plan;
}

class Tuberculosis final : public TemplateReport {
 public:
  explicit Tuberculosis(Session& session) : session_(session), tbc_act_(tuberculosis_rules()) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < kFirstYear) return std::nullopt;
    return std::string(kTemplate);
  }
  void zero_counters() override { tbc_act_.zero(); }
  void p_ReportesX() override {
    tbc_act_.count(session_);
    session_.areas.area(kLadataArea).clear_filter();
  }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  PlanTotals tbc_act_;
};

void Tuberculosis::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& xlsheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  xlsheet.set_text(4, 4, session_.state._cperiodo);
  xlsheet.set_text(5, 4, ldescentidad);
  xlsheet.set_text(6, 4, ccriterio);
  for (const SingleCell& cell : kSingles) xlsheet.set_number(cell.row, kColumnV, tbc_act_(cell.target));
  // Counter names start at 1 and the column index at 0: for tbc007, k = 2 reads tbc007_3 and
  // writes it to row 18, column 13 (M). The length of the column list sets how many counters are
  // read, so each group table must go with its own list.
  const auto write_group = [&](const GroupRow& group, std::span<const uint32_t> columns) {
    for (size_t k = 0; k < columns.size(); ++k)
      xlsheet.set_number(group.row, columns[k], tbc_act_(fmt::format("{}_{}", group.target, k + 1)));
  };
  for (const GroupRow& group : kLifeStageGroups) write_group(group, kLifeStageColumns);
  for (const GroupRow& group : kBandGroups) write_group(group, kBandColumns);
}

}  // namespace

std::string_view r_tbc_fto_rules() { return rule_tables::r_tbc_fto; }

void r_tbc_fto(Session& session) {
  Tuberculosis report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
