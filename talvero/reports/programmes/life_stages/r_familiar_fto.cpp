/*
 * Counts the records of one care unit in a single pass into three results: an activity grid, a
 * list of staff rows and a morbidity tally. p_ReportesX fills all three and SendExcelX writes each
 * to its own sheet, so it needs a finished count. Rule targets named act(ROW,COL) go to the grid,
 * the other three to the staff row of the record's plaza, which AgregarX finds or creates. The
 * tally bypasses the rules and takes its records through the visit callback.
 */
#include "talvero/reports/programmes/life_stages/r_familiar_fto.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "rule_tables/r_familiar_fto.h"
#include "talvero/framework/opener.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/life_stages/care_unit.h"
#include "talvero/reports/programmes/life_stages/morbidity_tally.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

using life_stages::MorbidityTally;

constexpr int64_t kFamilyHealthUnit = 302101;
constexpr size_t kActRows = 50, kActColumns = 6, kStages = 5;
// Stands for both name and profession when the master has no row for the plaza, or has one with a
// blank name.
constexpr std::string_view kNoName = "**";
constexpr std::string_view kNote = "** Código PLAZA no figura en el maestro de Personal, VERIFIQUE";
constexpr uint32_t kFirstStaffRow = 14;

// Where the activity grid goes on "ACTIVIDADES": array rows first-last, columns 1 to
// `columns`, from sheet row `sheet_row` and column `sheet_column` on.
struct ActBlock {
  uint32_t first, last, columns, sheet_row, sheet_column;
};
// Block {39, 46, 6, 75, 7} writes array rows 39 to 46 to G75:L82. A count in a column beyond the
// block's `columns` stays in the grid and is not written.
constexpr ActBlock kActMap[] = {
    {1, 2, 5, 12, 6},   {3, 5, 5, 16, 6},   {6, 6, 1, 21, 5},   {7, 11, 1, 25, 7},  {12, 12, 1, 31, 7},
    {13, 21, 2, 36, 7}, {22, 30, 2, 49, 7}, {31, 38, 2, 62, 7}, {39, 46, 6, 75, 7}, {47, 50, 1, 86, 6},
};

struct StaffRow {
  std::string codigo;  // the record's plaza as stored
  std::string nomb;    // UTF-8, as the master holds it, or "**"
  std::string prof;
  std::array<int64_t, 3> counts{};  // atend, atenc, act
};

const RulePlan& family_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_familiar_fto_name, rule_tables::r_familiar_fto));
  return plan;
}

// The life stage of an encoded age: 1 to 111 and below (an empty age too), ..., 5 from 160.
size_t life_stage(int64_t edad) {
  // The tests run upwards, so each needs only its upper bound: 112 fails the first and gives 2,
  // 130 gives 4. With 160 as 60 years, the stages end at 11, 17, 29 and 59 years.
  if (edad <= 111) return 1;
  if (edad <= 117) return 2;
  if (edad <= 129) return 3;
  if (edad <= 159) return 4;
  return 5;
}

class FamilyHealth final : public TemplateReport {
 public:
  explicit FamilyHealth(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < 2013) return std::nullopt;
    return std::string("214_Reporte_Salud_Familiar");
  }
  // staff_index_ holds positions in staff_, so the two must be emptied together. morbidity_ stays
  // empty until p_ReportesX builds it anew.
  void zero_counters() override {
    staff_.clear();
    staff_index_.clear();
    familiar_act_.assign(kActRows * kActColumns, 0);
    morbidity_.reset();
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  StaffRow& AgregarX(std::string_view plaza);

  Session& session_;
  std::vector<double> familiar_act_;  // row-major, 50 rows by 6 columns
  std::vector<StaffRow> staff_;       // in the order each code is first counted
  std::unordered_map<std::string, size_t> staff_index_;
  std::optional<life_stages::DiagnosisClasses> classes_;
  std::optional<MorbidityTally> morbidity_;  // rows 2g - 1 and 2g by life stage
  const xbase::RelationLookup* staff_master_ = nullptr;
  const xbase::RelationLookup* professions_ = nullptr;
};

// Returns the staff row of a plaza, making it at the first request with names looked up in the
// master. It needs staff_master_ and professions_, which are set only while p_ReportesX counts.
// The reference holds only until another new code is added, as staff_ may then move its rows.
StaffRow& FamilyHealth::AgregarX(std::string_view plaza) {
  // The size before the push is the new row's position: the third distinct code gets index 2. A
  // known code keeps its old position and skips the lookups.
  const auto [it, added] = staff_index_.try_emplace(std::string(plaza), staff_.size());
  if (added) {
    StaffRow row{std::string(plaza), std::string(kNoName), std::string(kNoName), {}};
    const dbf::Table& mstrpers = session_.areas.area("mstrpers").table();
    const uint32_t master = staff_master_->find_key(plaza);
    if (master != xbase::RelationLookup::kNone) {
      const dbf::Row person = mstrpers.row(master);
      const std::string_view nombre = person.text(mstrpers.field("nombre"));
      // A blank name counts as not found, and then the profession is not looked up either.
      if (!dbf::trim(nombre).empty()) {
        row.nomb = dbf::to_utf8(nombre, mstrpers.codepage());
        const dbf::Table& profesio = session_.areas.area("profesio").table();
        const uint32_t profession = professions_->find(person);
        // A named person whose profession is not found gets an empty text, not "**".
        row.prof = profession == xbase::RelationLookup::kNone
                       ? std::string()
                       : dbf::to_utf8(dbf::trim(profesio.row(profession).text(profesio.field("desc_prof"))), profesio.codepage());
      }
    }
    staff_.push_back(std::move(row));
  }
  return staff_[it->second];
}

// Sets up the lookups and target tables, then counts all three results in one call of
// count_by_rules. Each rule target is resolved to a counter or cell beforehand, so no name is
// parsed per record.
void FamilyHealth::p_ReportesX() {
  // The classification is read before any record is counted, so that a missing table fails
  // the run whether or not a record would look a code up.
  classes_.emplace(life_stages::DiagnosisClasses::load(session_.state._pathdatos));
  morbidity_.emplace(*classes_, kStages, counting_workers());
  xbase::WorkArea& ladata = session_.areas.area(kLadataArea);
  const dbf::Field plaza = ladata.table().field("plaza");
  const dbf::Field cod_servsa = ladata.table().field("cod_servsa");
  // Must come before the professions lookup below, which is built on this table's work area.
  opendbf(session_, "profesio");
  xbase::WorkArea& mstrpers = session_.areas.area("mstrpers");
  const xbase::RelationLookup staff_master(ladata.table(), "plaza", mstrpers);
  const xbase::RelationLookup professions(mstrpers.table(), "cod_prof", session_.areas.area("profesio"));
  // Lends the two local lookups to AgregarX; the pointers are cleared after the count because the
  // lookups end with this method.
  staff_master_ = &staff_master;
  professions_ = &professions;

  const RulePlan& plan = family_rules();
  // Targets: act(ROW,COL) the activity grid; atend, atenc, actividad the staff row's counters.
  std::vector<int> staff_counter(plan.target_count(), -1);
  // Used only where staff_counter is -1; for the three staff targets the 0 here means nothing.
  std::vector<size_t> act_cell(plan.target_count(), 0);
  CountingOptions options;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    if (name == "atend" || name == "atenc" || name == "actividad") {
      staff_counter[t] = name == "atend" ? 0 : name == "atenc" ? 1 : 2;
      options.order_targets.push_back(t);
      continue;
    }
    // act(2,3) becomes cell (2 - 1) * 6 + 2 = 8. A name outside 50 by 6 throws here, so the
    // unchecked indexing during the count stays inside the grid.
    unsigned row = 0, col = 0;
    if (std::sscanf(name.c_str(), "act(%u,%u)", &row, &col) != 2 || row < 1 || row > kActRows || col < 1 ||
        col > kActColumns)
      throw std::logic_error(fmt::format("the family-health rules name no cell: {}", name));
    act_cell[t] = (row - 1) * kActColumns + (col - 1);
  }
  options.also = [&](const dbf::Row& row) { return life_stages::care_unit_is(row.raw(cod_servsa), kFamilyHealthUnit); };
  // The worker number goes on to the tally, which was built for counting_workers() workers.
  options.visit = [&](size_t worker, const RecordItems& record) {
    morbidity_->count(worker, record, life_stage(record.edad()));
  };
  // The key is the plaza as stored, so codes that differ in any byte get separate staff rows. The
  // grid ignores the key and adds up over all staff.
  count_by_rules(
      session_, plan, [&](const dbf::Row& row) { return row.raw(plaza); },
      [&](std::string_view code, std::span<const CountedCell> cells) {
        for (const CountedCell& cell : cells) {
          if (staff_counter[cell.target] < 0) {
            cell.apply(familiar_act_[act_cell[cell.target]]);
          } else if (cell.delta != 0) {  // a row is made only for a count
            // The returned reference is used at once, before a later code can make staff_ grow.
            // The cast drops any fraction of the delta.
            AgregarX(code).counts[static_cast<size_t>(staff_counter[cell.target])] += static_cast<int64_t>(cell.delta);
          }
        }
      },
      options);
  staff_master_ = professions_ = nullptr;
  ladata.clear_filter();
}

// Writes the three sheets from the finished count; morbidity_ is read without a test, so
// p_ReportesX must have run since the last zero_counters.
void FamilyHealth::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  const std::string& arch_xls = session_.state.arch_xls;
  const std::string date = run_date_text(today());
  workbook::Sheet& act = template_sheet(book, "ACTIVIDADES", arch_xls);
  act.set_text(5, 6, session_.state._cperiodo);
  act.set_text(6, 6, ldescentidad);
  act.set_text(7, 6, ccriterio);
  act.set_text(1, 12, date);
  for (const ActBlock& b : kActMap)
    for (uint32_t r = b.first; r <= b.last; ++r)
      for (uint32_t c = 1; c <= b.columns; ++c)
        act.set_number(b.sheet_row + (r - b.first), b.sheet_column + c - 1, familiar_act_[(r - 1) * kActColumns + c - 1]);

  workbook::Sheet& prof = template_sheet(book, "PROFESIONAL", arch_xls);
  prof.set_text(5, 5, session_.state._cperiodo);
  prof.set_text(6, 5, ldescentidad);
  prof.set_text(1, 11, date);
  uint32_t r = kFirstStaffRow;
  std::array<int64_t, 3> sums{};
  for (const StaffRow& row : staff_) {
    prof.set_text(r, 1, row.codigo);
    // The name goes out twice: trimmed in column 2, as the master holds it in column 3.
    prof.set_text(r, 2, std::string(dbf::trim(row.nomb)));
    prof.set_text(r, 3, row.nomb);
    prof.set_text(r, 7, row.prof);
    for (size_t i = 0; i < 3; ++i) {
      prof.set_number(r, 9 + static_cast<uint32_t>(i), static_cast<double>(row.counts[i]));
      sums[i] += row.counts[i];
    }
    ++r;
  }
  if (!staff_.empty()) {
    // Formulas, so that the totals add up in a spreadsheet of any language.
    for (uint32_t i = 0; i < 3; ++i) {
      const char column = static_cast<char>('I' + i);
      prof.set_formula(kFirstStaffRow - 1, 9 + i, fmt::format("SUM({0}{1}:{0}{2})", column, kFirstStaffRow, r - 1),
                       static_cast<double>(sums[i]));
    }
  }
  const uint32_t note_row = r + 2;  // three rows below the last staff row, 16 without one
  // The note is written on every run, whether or not a row shows "**".
  prof.set_text(note_row, 3, kNote);
  prof.edit_style(workbook::CellRange::cell(note_row, 3),
                  [](workbook::Style& s) { s.font_color = workbook::Color::rgb(0xFF0000); });

  workbook::Sheet& morb = template_sheet(book, "MORBILIDAD", arch_xls);
  morb.set_text(5, 4, session_.state._cperiodo);
  morb.set_text(6, 4, ldescentidad);
  morb.set_text(7, 4, ccriterio);
  morb.set_text(1, 12, date);
  for (uint32_t g = 1; g <= life_stages::kMorbidityGroups; ++g)
    for (uint32_t s = 1; s <= kStages; ++s) {
      // Three sheet rows per group: group 1 takes 17 and 18, group 203 takes 623 and 624, and the
      // row after each pair is left alone. Stages 1 to 5 go to columns F to J.
      morb.set_number(14 + 3 * g, 5 + s, static_cast<double>(morbidity_->total(2 * g - 1, s)));
      morb.set_number(15 + 3 * g, 5 + s, static_cast<double>(morbidity_->total(2 * g, s)));
    }
}

}  // namespace

std::string_view r_familiar_fto_rules() { return rule_tables::r_familiar_fto; }

void r_familiar_fto(Session& session) {
  FamilyHealth report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
