/*
 * Counts deliveries and births into 28 counters for each listed unit and writes one sheet row per
 * unit. The scope level of the settings picks the level of the rows, which decides how units are
 * listed and which description names them. count_unit_rows does the counting and asks a callback
 * for the counter of each hit; the callback combines the establishment's type, the rule target
 * and, for deliveries, the staff group. The rows it returns are kept until SendExcelX spreads
 * their counters over the template's columns.
 */
#include "talvero/reports/programmes/sexual_reproductive/r_parto_fto.h"

#include <array>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "rule_tables/r_parto_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/sexual_reproductive/staff_groups.h"
#include "talvero/reports/template/template_frame.h"
#include "talvero/reports/template/unit_rows.h"

namespace vok::talvero {
namespace delivery {

// Scopes 6 and 7 step one level down, to 7 and 8, and a district scope, 8, lists its
// establishments, 5. Only scope 1 looks at `cnivelactual`, where "G" asks for departments instead
// of DISAs.
std::optional<int> presentation_level(int vmnivel, std::string_view cnivelactual) {
  switch (vmnivel) {
    case 1: return cnivelactual == "G" ? 6 : 2;
    case 2: case 3: case 4: case 5: case 8: return 5;
    case 6: return 7;
    case 7: return 8;
    default: return std::nullopt;
  }
}

}  // namespace delivery

namespace {

// The four establishment-type blocks in sheet order: institutes, hospitals, health centres,
// health posts, by cod_testb; each block's seven counters go to its sheet columns (deliveries
// by staff groups 1 to 5, one column left as the template has it, live births, stillbirths).
constexpr std::array<char, 4> kBlockTypes = {'4', '1', '2', '3'};
constexpr uint32_t kBlockCounters = 7;
// Has to stay kBlockTypes.size() * kBlockCounters, because a counter's number is block * 7 plus
// its place in the block.
constexpr uint32_t kCounters = 28;
constexpr uint32_t kFirstRow = 17;
// The third section shows a zero as a dash and the fourth lets text through.
constexpr std::string_view kCountFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

uint32_t sheet_column(uint32_t counter) {  // counter 0-based; C is 3
  // Blocks stand eight sheet columns apart for seven counters, and the last two counters of a
  // block step over the blank column: counter 12 is block 1, k 5, so column 3 + 8 + 6 = 17, which
  // is Q.
  const uint32_t block = counter / kBlockCounters, k = counter % kBlockCounters;
  return 3 + block * 8 + (k < 5 ? k : k + 1);
}

const RulePlan& delivery_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_parto_fto_name, rule_tables::r_parto_fto));
  return plan;
}

// The staff number of each mstrpers row, found for a record through ladata's relation on plaza.
class StaffNumbers {
 public:
  explicit StaffNumbers(Session& session)
      : lookup_(session.areas.area(kLadataArea).table(), "plaza", session.areas.area("mstrpers")) {
    const dbf::Table& staff = session.areas.area("mstrpers").table();
    const dbf::Field cod_prof = staff.field("cod_prof");
    for (uint32_t r = 0; r < staff.record_count(); ++r)
      number_.push_back(sexual_reproductive::staff_number(staff.row(r).raw(cod_prof)));
  }
  int64_t of(const dbf::Row& record) const {
    const uint32_t r = lookup_.find(record);
    // A record whose plaza finds no mstrpers row gets staff number 0, and staff_group then decides
    // its group as for other numbers.
    return r == xbase::RelationLookup::kNone ? 0 : number_[r];
  }

 private:
  xbase::RelationLookup lookup_;
  std::vector<int64_t> number_;
};

class Deliveries final : public TemplateReport {
 public:
  explicit Deliveries(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override {
    return std::string("fto_204_Reporte_Materno_Parto_2015");
  }
  void zero_counters() override { rows_.clear(); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  int level_ = 0;
  std::vector<UnitRow> rows_;
};

void Deliveries::p_ReportesX() {
  const State& state = session_.state;
  const std::optional<int> level = delivery::presentation_level(state.settings._vmnivel, state._cnivelactual);
  // At a level without a presentation nothing is counted and rows_ stays as zero_counters left it,
  // so the sheet gets its headings but no unit rows.
  if (!level) return;
  level_ = *level;
  UnitPass pass;
  pass.level = level_;
  // Establishments of a district are listed by the district, the levels below DISA and
  // department by the scope unit alone: both from every record of the year table.
  pass.listing = state.settings._vmnivel == 8 ? UnitListing{.dpto = state._cdpto, .prov = state._cprov, .dist = state._cdist}
                                              : scope_listing(state, level_);
  // DISA and department rows are listed from the records FilterCad takes; levels 5, 7 and 8 are
  // listed from the year table.
  pass.sees = level_ == 2 || level_ == 6 ? ListingSees::FilterCad : ListingSees::YearTable;

  const RulePlan& plan = delivery_rules();
  // The numbers are looked up once so that the callback compares integers. Both names must be
  // targets of the rule table, as the results are dereferenced untested.
  const uint32_t parto = *plan.target_number("parto"), nacidos = *plan.target_number("nacidos");
  const StaffNumbers staff(session_);
  const dbf::Field cod_testb = session_.areas.area("establec").table().field("cod_testb");
  UnitRun run;
  run.passes = {pass};
  run.plan = &plan;
  run.columns = kCounters;
  // The callback holds references to locals of this method, so it may run only while
  // count_unit_rows is at work here. None leaves the hit uncounted.
  run.column_of_hit = [&](const dbf::Row& record, const dbf::Row& establishment,
                          uint32_t target) -> std::optional<uint32_t> {
    const char type = establishment.raw(cod_testb)[0];
    uint32_t block = 0;
    while (block < kBlockTypes.size() && kBlockTypes[block] != type) ++block;
    // An establishment whose type is not among the four has no block on the sheet, so its births
    // and deliveries are both left out.
    if (block == kBlockTypes.size()) return std::nullopt;
    const uint32_t first = block * kBlockCounters;
    if (target == nacidos) return first + 5;
    // Whatever is neither "nacidos" nor "parto" counts as a stillbirth, so a new target in the
    // rule table would land in this counter unless it gets its own case.
    if (target != parto) return first + 6;
    const int group = sexual_reproductive::staff_group(staff.of(record), block == 0);
    if (group == 0) return std::nullopt;
    // In a health centre, type '2', the block is 2 and its first counter 14; staff group 3 gives
    // counter 16, sheet column 21. Births were returned above and so do not need a staff group.
    return first + static_cast<uint32_t>(group) - 1;
  };
  rows_ = count_unit_rows(session_, run);
  session_.areas.area(kLadataArea).clear_filter();
}

void Deliveries::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  // The unit's own description: the last of the level's three.
  const size_t description = level_ == 2 || level_ == 6 ? 0 : level_ == 7 ? 1 : 2;
  uint32_t at = kFirstRow;
  for (const UnitRow& row : rows_) {
    sheet.set_text(at, 1, dbf::trim(row.codigo));
    sheet.set_text(at, 2, dbf::trim(row.descrip[description]));
    for (uint32_t c = 0; c < kCounters; ++c) sheet.set_number(at, sheet_column(c), row.counters[c]);
    ++at;
  }
  sheet.set_text(6, 3, session_.state._cperiodo);
  sheet.set_text(7, 3, ldescentidad);
  sheet.set_text(9, 3, ccriterio);
  sheet.set_column_width(1, 2, 15);
  sheet.set_column_width(3, 30, 14);
  sheet.edit_columns(3, 30, [](workbook::Style& s) { s.number_format = kCountFormat; });
}

}  // namespace

std::string_view r_parto_fto_rules() { return rule_tables::r_parto_fto; }

void r_parto_fto(Session& session) {
  Deliveries report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
