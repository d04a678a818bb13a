/*
 * Counts twelve activity columns per staff code and writes them into a spreadsheet template.
 * run_template_report() drives the StaffActivities object: p_ReportesX() lets count_by_rules()
 * scan the records and deliver counts by plaza, AgregarX() finds or creates the staff row they
 * belong to, and SendExcelX() writes the rows in the order they were created. rows_ and index_
 * carry the result from the counting step to the writing step, so zero_counters() has to empty
 * both before a new count.
 */
#include "talvero/reports/staff/r_prof_40b.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "platform/xbase/relation_lookup.h"
#include "rule_tables/r_prof_40b.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kTemplate = "Gral40b_Reporte_Actividades_Personal_Salud";
constexpr uint32_t kFirstRow = 13;
constexpr size_t kColumns = 12;  // col001 to col012, sheet columns E to P
// Columns C and D hold the formulas, so the counters begin at E.
constexpr uint32_t kFirstCounterColumn = 5;
constexpr std::string_view kNoName = "**";
constexpr std::string_view kNote = "** Código PLAZA no figura en el maestro de Personal, VERIFIQUE";

struct StaffRow {
  std::string codigo;  // trimmed
  std::string nomb;    // UTF-8, trimmed, or "**"
  std::array<int64_t, kColumns> col{};
};

class StaffActivities final : public TemplateReport {
 public:
  explicit StaffActivities(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override { return std::string(kTemplate); }
  // index_ stores positions in rows_, so the two are emptied together; a position left over would
  // point at a wrong or missing row.
  void zero_counters() override {
    rows_.clear();
    index_.clear();
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  StaffRow& AgregarX(std::string_view plaza, const xbase::RelationLookup& staff_master, const dbf::Table& mstrpers,
                     const dbf::Field& nombre);

  Session& session_;
  std::vector<StaffRow> rows_;  // in the order the staff codes first occur
  // Trimmed staff code to position in rows_. A position stays valid when rows_ grows, which a
  // pointer would not.
  std::unordered_map<std::string, size_t> index_;
};

// Returns the row of a staff code and creates it at the code's first occurrence. The reference
// holds only until the next call, since adding a row can move the others.
StaffRow& StaffActivities::AgregarX(std::string_view plaza, const xbase::RelationLookup& staff_master,
                                    const dbf::Table& mstrpers, const dbf::Field& nombre) {
  const std::string code(dbf::trim(plaza));
  // rows_.size() is the position the new row will take, as push_back follows below; for a known
  // code the stored position is left as it is.
  const auto [it, added] = index_.try_emplace(code, rows_.size());
  if (added) {
    // A staff code the master lacks reads the blank row, so its name is "**" too.
    const uint32_t master = staff_master.find_key(plaza);
    const std::string_view name =
        master == xbase::RelationLookup::kNone ? std::string_view() : dbf::trim(mstrpers.row(master).text(nombre));
    rows_.push_back({code, name.empty() ? std::string(kNoName) : dbf::to_utf8(name, mstrpers.codepage()), {}});
  }
  return rows_[it->second];
}

// The plan of the report's rule table, compiled once per run.
const RulePlan& staff_activity_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_prof_40b_name, rule_tables::r_prof_40b));
  return plan;
}

// count_by_rules() works through the table in parts and delivers a code once for every part it
// occurs in. The callback therefore adds to the row found or created earlier and does not assume
// that a code comes only once.
void StaffActivities::p_ReportesX() {
  xbase::WorkAreas& areas = session_.areas;
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  xbase::WorkArea& mstrpers = areas.area("mstrpers");
  const dbf::Field nombre = mstrpers.table().field("nombre");
  const dbf::Field plaza = ladata.table().field("plaza");
  const xbase::RelationLookup staff_master(ladata.table(), "plaza", mstrpers);
  const RulePlan& plan = staff_activity_rules();
  std::vector<size_t> column_of(plan.target_count());
  for (size_t c = 0; c < kColumns; ++c) {
    // c = 0 asks for col001 and c = 11 for col012. A column without a rule target is an error in
    // the rule table and stops the report, where it would otherwise print as zeros.
    const std::optional<uint32_t> target = plan.target_number(fmt::format("col{:03}", c + 1));
    if (!target) throw std::logic_error(fmt::format("the rules of 40b count no col{:03}", c + 1));
    column_of[*target] = c;
  }
  count_by_rules(
      session_, plan, [&](const dbf::Row& row) { return row.raw(plaza); },
      [&](std::string_view code, std::span<const CountedCell> cells) {
        // Called even when there are no cells: a key whose records hit no rule is still delivered,
        // and its staff member appears with zeros.
        StaffRow& staff = AgregarX(code, staff_master, mstrpers.table(), nombre);
        for (const CountedCell& cell : cells) {
          int64_t& total = staff.col[column_of[cell.target]];
          // With reset set, delta holds only what came after the last reset in that part, so it
          // replaces the total. From 7, a delta of 2 gives 9 without reset and 2 with it.
          total = cell.reset ? static_cast<int64_t>(cell.delta) : total + static_cast<int64_t>(cell.delta);
        }
      });
  ladata.clear_filter();
}

void StaffActivities::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  uint32_t r = kFirstRow;
  for (const StaffRow& row : rows_) {
    sheet.set_text(r, 1, row.codigo);
    sheet.set_text(r, 2, row.nomb);
    const auto& c = row.col;
    // C adds the 1st, 3rd, 5th and 7th counters and D the 2nd, 4th, 6th and 8th; the last four, in
    // M to P, enter neither. The number passed beside each formula is its result computed from the
    // same counters, so a change to one must be made in the other.
    sheet.set_formula(r, 3, fmt::format("=E{0}+G{0}+I{0}+K{0}", r), static_cast<double>(c[0] + c[2] + c[4] + c[6]));
    sheet.set_formula(r, 4, fmt::format("=F{0}+H{0}+J{0}+L{0}", r), static_cast<double>(c[1] + c[3] + c[5] + c[7]));
    for (size_t i = 0; i < kColumns; ++i)
      sheet.set_number(r, kFirstCounterColumn + static_cast<uint32_t>(i), static_cast<double>(c[i]));
    ++r;
  }
  sheet.set_text(1, 15, run_date_text(today()));
  sheet.set_text(5, 7, session_.state._cperiodo);
  sheet.set_text(6, 7, ldescentidad);
  sheet.set_text(7, 7, ccriterio);
  // The last staff row is 12 plus the number of rows, so two rows stay blank before the note:
  // three staff members fill rows 13 to 15 and the note goes to row 18. With no staff it stands in
  // row 15. It is written whether or not a name is "**".
  const uint32_t note_row = static_cast<uint32_t>(15 + rows_.size());
  sheet.set_text(note_row, 2, kNote);
  sheet.edit_style(workbook::CellRange::cell(note_row, 2),
                   [](workbook::Style& s) { s.font_color = workbook::Color::rgb(0xFF0000); });
  sheet.edit_columns(kFirstCounterColumn, kFirstCounterColumn + kColumns - 1,
                     [](workbook::Style& s) { s.number_format = std::string(kCounterFormat); });
  sheet.set_column_width(1, 1, 12);
  sheet.set_column_width(2, 2, 35);
  sheet.set_column_width(3, 4, 8);
  sheet.set_column_width(kFirstCounterColumn, kFirstCounterColumn + kColumns - 1, 7.29);
}

}  // namespace

std::string_view r_prof_40b_rules() { return rule_tables::r_prof_40b; }

// The report object lives for one run, so no rows or counts carry over to the next.
void r_prof_40b(Session& session) {
  StaffActivities report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
