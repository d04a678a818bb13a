/*
 * Makes the first-generation register of vaccination dates per person, in its plain form or, with
 * revision set, with the newborn columns. run_first_generation_register() hands two steps to
 * run_first_generation_form(): read_rows() scans ladata on threads and collects one row per
 * identity number, and SendExcelX() writes those rows once the table is closed. The rows and the
 * codepage pass between the steps in local variables. Both steps must get the same revision flag,
 * since it sets the width of the rows and of the sheet.
 */
#include "talvero/reports/immunization/superseded/first_generation_register.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/parallel_parts.h"
#include "rule_tables/first_generation.h"
#include "rule_tables/first_generation_newborn.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"
#include "talvero/records/record_items.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/immunization/superseded/first_generation_columns.h"
#include "talvero/reports/immunization/superseded/slot_byte_filter.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kTitle = "CONSOLIDADO A DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA";
constexpr uint32_t kFirstRow = 11, kFirstDateColumn = 5;
constexpr uint32_t kNewborn = 8, kReplaced = 6;  // the revision's newborn columns, and the columns they replace

// The revision's newborn rules, and their plan; the tables also serve the test that passes
// over the records no rule can count.
const RuleTable& newborn_table() {
  static const RuleTable table =
      RuleTable::parse(rule_tables::first_generation_newborn_name, rule_tables::first_generation_newborn);
  return table;
}
const RulePlan& newborn_plan() {
  static const RulePlan plan = superseded_plan(newborn_table(), kNewborn);
  return plan;
}

// One per scan thread, so evaluators and hits are not shared. The newborn evaluator exists only
// for the revision, and its presence is what the scan tests.
struct Worker {
  Worker(const dbf::Table& table, const RuleContext& context, bool revision)
      : items(table), columns(first_generation_plan(), context) {
    if (revision) newborn.emplace(newborn_plan(), context);
  }
  RecordItems items;
  RuleEvaluator columns;
  std::optional<RuleEvaluator> newborn;
  std::vector<RuleHit> hits;
};

// The sheet column (0-based from E) that each plan's targets date.
struct DateColumns {
  std::vector<uint32_t> first_generation, newborn;  // kNoColumn: the revision dates none there
  static constexpr uint32_t kNoColumn = UINT32_MAX;
};

// Without the revision a target keeps its column. With it, the first six give way to the newborn
// rules and the rest move by 8 - 6 = 2: zero-based column 5 becomes kNoColumn, and column 6
// becomes 8, which is sheet column 5 + 8 = 13, M.
DateColumns date_columns(bool revision) {
  DateColumns out;
  for (const uint32_t c : superseded_columns(first_generation_plan()))
    out.first_generation.push_back(!revision ? c : c < kReplaced ? DateColumns::kNoColumn : c + kNewborn - kReplaced);
  if (revision) out.newborn = superseded_columns(newborn_plan());
  return out;
}

PersonRows read_rows(Session& session, bool revision) {
  const dbf::Table& table = session.areas.area(kLadataArea).table();
  const RecordSelection selection(session, SectorTerms::ChosenOrAll);
  const Settings& s = session.state.settings;
  const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
  const DateColumns columns = date_columns(revision);
  const dbf::Field dni = table.field("dni"), fecha = table.field("fecha"), fichafam = table.field("fichafam");
  // 64 date columns, or 64 + 8 - 6 = 66 with the revision, so that the highest shifted column, 63
  // + 2 = 65, still fits.
  const uint32_t width = static_cast<uint32_t>(kFirstGenerationColumns.size()) + (revision ? kNewborn - kReplaced : 0);
  PersonRows rows(width, fichafam.length, dni.length);
  // The filter must know each table that will be evaluated: without the newborn one, a record that
  // counts only under a newborn rule could be passed over.
  const SlotByteFilter filter = revision ? SlotByteFilter(table, {&first_generation_table(), &newborn_table()})
                                         : SlotByteFilter(table, {&first_generation_table()});

  const size_t threads = xbase::worker_count();
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(table, context, revision));
  scan_person_records(
      table, selection, revision, threads, [&](const dbf::Row& row) { return filter.may_count(row); },
      [&](size_t worker, const dbf::Row& row, DatedRecords& out) {
        Worker& w = *workers[worker];
        w.items.load(row);
        const size_t first_write = out.writes.size();
        // Runs one plan over the loaded record and adds its columns to the record's writes. Both
        // plans use hits, so it is emptied first. The kNoColumn test comes before the shift, which
        // would turn the marker into an ordinary-looking number.
        const auto date = [&](RuleEvaluator& evaluator, const std::vector<uint32_t>& column_of) {
          w.hits.clear();
          evaluator.evaluate(w.items, w.hits);
          for (const RuleHit& h : w.hits)
            if (h.value != 0 && column_of[h.target] != DateColumns::kNoColumn) out.writes.push_back(column_of[h.target] << 1);
        };
        // Both plans write before the single end_record(), so their dates belong to one record.
        // Their columns do not overlap: the newborn rules take 0 to 7, the others 8 to 65.
        if (w.newborn) date(*w.newborn, columns.newborn);
        date(w.columns, columns.first_generation);
        if (out.end_record(first_write, row.raw(dni), row.date(fecha).serial())) out.labels.append(row.raw(fichafam));
      },
      rows);
  return rows;
}

void SendExcelX(const State& state, workbook::Sheet& sheet, PersonRows& rows, dbf::Codepage codepage,
                bool revision) {
  const uint32_t last = first_generation_last_column(revision);
  const uint32_t persons = rows.size();
  // The date columns' format and the sheet's font go on the columns before the rows are
  // written, which then take them from their columns; the frame follows the rows, its body
  // drawn on threads over the cells they hold, sparing a walk of every person's row.
  sheet.edit_columns(kFirstDateColumn, last,
                     [](workbook::Style& s) { s.number_format = std::string(kSupersededCountFormat); });
  set_first_generation_font(sheet);
  std::vector<PersonRows::CellScratch> scratch(xbase::worker_count());
  write_rows_on_threads(sheet, kFirstRow, persons, [&](size_t worker, uint32_t person, RowTexts& texts) {
    const auto text = [&](uint32_t column, std::string_view value) {
      const std::string_view trimmed = dbf::trim(value);
      if (!trimmed.empty()) texts.add(column, dbf::to_utf8(trimmed, codepage));
    };
    text(1, rows.label(person));
    text(2, rows.dni(person));
    for (const DatedCell& c : rows.cells(person, scratch[worker])) texts.add_date(kFirstDateColumn + c.column, c.value);
  });
  write_first_generation_frame(sheet, {.title = kTitle,
                                       .entity = state._centinombre,
                                       .scope = "(TODOS)",
                                       .period = state._cperiodo,
                                       .code_caption = "H-CL",
                                       .name_caption = "DNI",
                                       .body_rows = persons,
                                       .newborn_columns = revision});
  sheet.set_column_width(1, 1, 15);
  sheet.set_column_width(2, 2, 10);
  // The shared layout starts its counters at E, and this register writes no body text in C and D,
  // so they are hidden.
  sheet.set_column_width(3, 4, 0);
  sheet.set_column_hidden(3, 4, true);
  sheet.set_column_width(kFirstDateColumn, last, 10);
}

}  // namespace

void run_first_generation_register(Session& session, bool revision) {
  // Filled by the count step. When the period is refused or the year cannot be opened, neither
  // step runs and the empty optional is not read.
  std::optional<PersonRows> rows;
  dbf::Codepage codepage{};
  run_first_generation_form(
      session,
      [&] {
        // Copied now, because the form closes ladata before the sheet is filled.
        codepage = session.areas.area(kLadataArea).table().codepage();
        rows.emplace(read_rows(session, revision));
      },
      [&](workbook::Sheet& sheet) { SendExcelX(session.state, sheet, *rows, codepage, revision); });
}

}  // namespace vok::talvero
