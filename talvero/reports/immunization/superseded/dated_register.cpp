/*
 * Builds a nominal register in two phases that run_template_report() drives through the Register
 * overrides. p_ReportesX() scans ladata on several threads, evaluates the rule plan on the records
 * that pass the filters and gathers the dates in rows_. SendExcelX() then writes those rows to the
 * template sheet, again on threads, followed by the header cells and, for the Arial sheet, formats
 * and widths. The scan must come first, since the writer reads the label length, codepage and
 * residence names it leaves in the members.
 */
#include "talvero/reports/immunization/superseded/dated_register.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/parallel_parts.h"
#include "register/tables.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"
#include "talvero/records/record_items.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

// Bytes of the residence part of a row label: three codes of two bytes each, cut apart again by
// position in residence_text().
constexpr size_t kResidence = 6;  // cod_dpto, cod_prov, cod_dist
constexpr std::string_view kCountFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

// What one scan thread needs to evaluate records. Each thread has its own, so the loaded items and
// the hits are not shared and need no lock.
struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context) : items(table), evaluator(plan, context) {}
  RecordItems items;
  RuleEvaluator evaluator;
  std::vector<RuleHit> hits;
};

class Register final : public TemplateReport {
 public:
  Register(Session& session, const DatedRegister& r) : session_(session), r_(r) {}

  std::optional<std::string> template_name(int year) const override {
    if (year < r_.first_year) return std::nullopt;
    return std::string(r_.template_base);
  }
  std::array<std::string_view, 2> extensions() const override { return r_.extensions; }
  void zero_counters() override { rows_.reset(); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  // "15-LIMA", or "15-" for a code without a catalog row; the code alone without names.
  std::string residence_text(const std::string& residence, size_t part) const;
  // The three texts of E, F and G for `residence`, made once per thread in `made`: the rows
  // of one district repeat them.
  using ResidenceTexts = std::unordered_map<std::string, std::array<std::string, 3>>;
  const std::array<std::string, 3>& residence_texts(ResidenceTexts& made, std::string_view residence) const;

  Session& session_;
  const DatedRegister& r_;
  // Empty until the scan has run and again after zero_counters(); SendExcelX() takes that as no
  // rows.
  std::optional<PersonRows> rows_;
  size_t fichafam_length_ = 0;
  dbf::Codepage codepage_{};
  ResidenceNames names_;
};

void Register::p_ReportesX() {
  const dbf::Table& table = session_.areas.area(kLadataArea).table();
  codepage_ = table.codepage();
  const RulePlan& plan = *r_.plan;
  // Translates a rule hit's target index into the zero-based date column, to which SendExcelX()
  // adds first_date_column.
  const std::vector<uint32_t> column_of = superseded_columns(plan);
  const RecordSelection selection(session_, SectorTerms::ChosenOrAll);
  const Settings& s = session_.state.settings;
  const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
  const SlotCodes codes(r_.codes);
  const std::array<dbf::Field, reg::kSlots> code_fields = slot_code_fields(table);
  const dbf::Field dni = table.field("dni"), fecha = table.field("fecha"), fichafam = table.field("fichafam");
  const std::array<dbf::Field, 3> residence = {table.field("cod_dpto"), table.field("cod_prov"), table.field("cod_dist")};
  fichafam_length_ = fichafam.length;
  rows_.emplace(static_cast<uint32_t>(plan.target_count()), fichafam.length + kResidence, dni.length);

  const size_t threads = xbase::worker_count();
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(table, plan, context));
  // A record of an age at which no rule holds, or outside the extract, is passed over on its
  // raw bytes before the selection reads it.
  const dbf::Field edad = table.field("edad");
  const auto [youngest, oldest] = plan.ages();
  scan_person_records(
      table, selection, true, threads,
      [&](const dbf::Row& row) {
        // Both age bounds are inclusive. An empty extract switches the code test off, so that the
        // age alone decides here.
        const int64_t age = row.integer(edad);
        return age >= youngest && age <= oldest && (r_.codes.empty() || codes.in_any(row, code_fields));
      },
      [&](size_t worker, const dbf::Row& row, DatedRecords& out) {
        Worker& w = *workers[worker];
        w.items.load(row);
        w.hits.clear();
        w.evaluator.evaluate(w.items, w.hits);
        // Marks where this record's writes begin, so that end_record() can tell them from those of
        // earlier records.
        const size_t first_write = out.writes.size();
        // A hit of value zero dates nothing. The column is stored shifted left by one, so column 3
        // is written as 6, with the low bit clear.
        for (const RuleHit& h : w.hits)
          if (h.value != 0) out.writes.push_back(column_of[h.target] << 1);
        // Labels are appended only for a record that end_record() accepts, which keeps them in
        // step with the records. All four fields go in raw, at full width, to match the label
        // length given to rows_.
        if (!out.end_record(first_write, row.raw(dni), row.date(fecha).serial())) return;
        out.labels.append(row.raw(fichafam));
        for (const dbf::Field& f : residence) out.labels.append(row.raw(f));
      },
      *rows_);
  if (r_.named_residence) names_ = ResidenceNames::read(session_, 40);
}

// Part 0 is the department, 1 the province and 2 the district, each two bytes long: for the
// residence "150132", part 1 starts at byte 2 and gives "01". The name lookups get the whole
// residence, since a province or district code repeats under other parents.
std::string Register::residence_text(const std::string& residence, size_t part) const {
  const std::string code = dbf::to_utf8(residence.substr(part * 2, 2), codepage_);
  if (!r_.named_residence) return code;
  const std::string name = part == 0   ? names_.department(residence)
                           : part == 1 ? names_.province(residence)
                                       : names_.district(residence);
  return code + "-" + name;
}

// try_emplace() adds an empty entry on first sight and otherwise finds the old one, so the names
// are looked up once per distinct residence in each thread's map. The returned reference stays
// valid while the map grows, as unordered_map does not move its elements.
const std::array<std::string, 3>& Register::residence_texts(ResidenceTexts& made, std::string_view residence) const {
  const auto [it, inserted] = made.try_emplace(std::string(residence));
  if (inserted)
    for (size_t part = 0; part < 3; ++part) it->second[part] = residence_text(it->first, part);
  return it->second;
}

void Register::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  const State& state = session_.state;
  workbook::Sheet& sheet = template_sheet(book, r_.sheet, state.arch_xls);
  if (r_.arial_sheet)
    sheet.edit_sheet([](workbook::Style& s) {
      s.font_name = "Arial";
      s.font_size = 9;
    });
  std::vector<PersonRows::CellScratch> scratch(xbase::worker_count());
  // One map per thread, so residence_texts() can insert without a lock.
  std::vector<ResidenceTexts> residences(xbase::worker_count());
  write_rows_on_threads(sheet, r_.first_row, rows_ ? rows_->size() : 0, [&](size_t worker, uint32_t person, RowTexts& texts) {
    const auto text = [&](uint32_t column, const std::string& value) {
      const std::string_view trimmed = dbf::trim(value);
      if (!trimmed.empty()) texts.add(column, trimmed);
    };
    const std::string_view label = rows_->label(person);
    text(1, dbf::to_utf8(label.substr(0, fichafam_length_), codepage_));
    text(2, dbf::to_utf8(rows_->dni(person), codepage_));
    const std::array<std::string, 3>& residence = residence_texts(residences[worker], label.substr(fichafam_length_));
    for (size_t part = 0; part < 3; ++part) text(static_cast<uint32_t>(5 + part), residence[part]);
    for (const DatedCell& c : rows_->cells(person, scratch[worker])) texts.add_date(r_.first_date_column + c.column, c.value);
  });
  for (const auto& [r, c] : r_.period_cells) sheet.set_text(r, c, state._cperiodo);
  for (const auto& [r, c] : r_.entity_cells) sheet.set_text(r, c, ldescentidad);
  for (const auto& [r, c] : r_.criteria_cells) sheet.set_text(r, c, ccriterio);
  if (r_.arial_sheet) {
    // The dated columns col01 to col95 (I to CY) in the count format; A 25, B 17, C and D
    // hidden, E to G 5, H 6, I to CY 10.
    constexpr uint32_t kLastWritten = 9 + 94;
    sheet.edit_columns(r_.first_date_column, kLastWritten,
                       [](workbook::Style& s) { s.number_format = std::string(kCountFormat); });
    sheet.set_column_width(1, 1, 25);
    sheet.set_column_width(2, 2, 17);
    sheet.set_column_width(3, 4, 0);
    sheet.set_column_hidden(3, 4, true);
    sheet.set_column_width(5, 7, 5);
    sheet.set_column_width(8, 8, 6);
    sheet.set_column_width(9, kLastWritten, 10);
  }
}

}  // namespace

// Checks the size of the list first, then each code: one to six characters and not seen before.
// The insert comes last in the test, so its failure means a duplicate.
void check_extract_codes(std::span<const std::string_view> codes, size_t count, std::string_view report) {
  if (codes.size() != count)
    throw std::logic_error(fmt::format("{} has {} extract codes, not {}", report, codes.size(), count));
  std::set<std::string_view> seen;
  for (const std::string_view code : codes)
    if (code.empty() || code.size() > 6 || !seen.insert(code).second)
      throw std::logic_error(fmt::format("{}: the extract code \"{}\" is empty, too long or twice", report, code));
}

void run_dated_register(Session& session, const DatedRegister& r) {
  Register report(session, r);
  run_template_report(session, report);
}

}  // namespace vok::talvero
