#include "talvero/reports/immunization/r_inmun_fto_a1_a2.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/workbook/utf8_text.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"
#include "talvero/reports/immunization/formb/formb_report.h"
#include "talvero/reports/immunization/formb/formb_rules.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/immunization/r_inmun_fto_fe.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kFirstRow = 13;
constexpr size_t kIdentityFields = 5;  // descrip, codigo, dpto, prov, distr
struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context)
      : items(table), evaluator(plan, context) {}
  RecordItems items;
  RuleEvaluator evaluator;
  std::vector<RuleHit> hits;
};

class NominalRegister final : public TemplateReport {
 public:
  explicit NominalRegister(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    // Every year has a form; periods ending 2014 or earlier take the 2015 layout.
    return fmt::format("201_Reporte_Inmunizaciones_FtoA1A2_{}",
                       year <= 2014 ? 2015 : year <= 2016 ? 2016 : year == 2017 ? 2017 : 2018);
  }
  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  void zero_counters() override {
    rows_.reset();
    second_.reset();
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) override;

 private:
  // Every period ending up to 2016 takes the 2014-2016 rules, whatever its year.
  FormBEra era() const {
    const int year = session_.state.settings._vmfechafin.year();
    return year <= 2016 ? FormBEra::Y2014To2016 : year == 2017 ? FormBEra::Y2017 : FormBEra::From2018;
  }
  // What a thread keeps while it makes rows: its cells' scratch, and the first column and
  // residence names of each label it met, made once (labels repeat over many persons).
  struct Made {
    struct Labelled {
      std::string descrip;
      const std::string *department, *province, *district;
    };
    PersonRows::CellScratch cells;
    MadeOnce<Labelled> labels;
    std::string dni;
  };
  // The cells of person row `person`, made on one of several threads.
  void make_row(uint32_t person, Made& made, RowTexts& texts) const;

  Session& session_;
  // Labelled by the residence (6 bytes) and cod_estab of the record that made the row.
  std::optional<PersonRows> rows_;
  std::unique_ptr<OutOfScheduleSheet::Ahead> second_;  // the second sheet's count, made in the pass
  uint32_t columns_ = 0;
  dbf::Codepage codepage_{};
  ResidenceNames names_;
};

void NominalRegister::p_ReportesX() {
  const dbf::Table& table = session_.areas.area(kLadataArea).table();
  codepage_ = table.codepage();
  const RulePlan& plan = formb_dated_plan(era());
  columns_ = formb_columns(era());
  std::vector<uint32_t> column_of(plan.target_count());
  for (uint32_t t = 0; t < plan.target_count(); ++t) column_of[t] = formb_column(plan, t);

  const RecordSelection selection(session_, SectorTerms::ChosenOrAll);
  const Settings& s = session_.state.settings;
  const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
  const SlotCodes codes(kFormBVaccineCodes);
  const std::array<dbf::Field, reg::kSlots> code_fields = slot_code_fields(table);
  const dbf::Field dni = table.field("dni"), fecha = table.field("fecha"), estab = table.field("cod_estab");
  rows_.emplace(columns_, 6 + estab.length, dni.length);
  const std::array<dbf::Field, 3> residence = {table.field("cod_dpto"), table.field("cod_prov"), table.field("cod_dist")};

  // The scan leaves a fifth of the processors for the threads that number the person rows
  // meanwhile (a third of the processors, sharing the rest): it reads no faster with them,
  // and they would otherwise end well after it.
  const size_t threads = std::max<size_t>(1, xbase::worker_count() - xbase::worker_count() / 5);
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(table, plan, context));
  // The second sheet counts the same table under the same filter: its count is made in this
  // pass, so that the table is read once.
  if (OutOfScheduleSheet::counts_records(session_.state)) {
    try {
      second_ = std::make_unique<OutOfScheduleSheet::Ahead>(session_, threads);
    } catch (const std::exception&) {
      // The sheet then counts in a pass of its own, which meets the same fault where it
      // always has: after the first sheet, with its status texts.
      second_.reset();
    }
  }
  std::function<void(size_t, const xbase::RowBlock&, std::span<const uint8_t>)> second_records;
  if (second_)
    second_records = [&](size_t worker, const xbase::RowBlock& block, std::span<const uint8_t> without_codes) {
      second_->records(worker, block, without_codes);
    };
  scan_person_records(
      table, selection, true, threads, [&](const dbf::Row& row) { return codes.in_any(row, code_fields); },
      [&](size_t worker, const dbf::Row& row, DatedRecords& out) {
        Worker& w = *workers[worker];
        w.items.load(row);
        w.hits.clear();
        w.evaluator.evaluate(w.items, w.hits);
        const size_t first_write = out.writes.size();
        for (const RuleHit& h : w.hits) {
          const DatedWrite write = dated_write(h);
          if (write != DatedWrite::Nothing) out.writes.push_back(column_of[h.target] << 1 | (write == DatedWrite::Dashes));
        }
        if (!out.end_record(first_write, row.raw(dni), row.date(fecha).serial())) return;
        for (const dbf::Field& f : residence) out.labels.append(row.raw(f));
        out.labels.append(row.raw(estab));
      },
      *rows_, second_records);
  session_.areas.area(kLadataArea).clear_filter();

  names_ = ResidenceNames::read(session_);
}

void NominalRegister::make_row(uint32_t person, Made& made, RowTexts& texts) const {
  const Made::Labelled& l = made.labels.get(rows_->label(person), [&](std::string_view label) {
    const std::string residence(label.substr(0, 6));
    return Made::Labelled{dbf::to_utf8(residence, codepage_) + " / " + estab_number(label.substr(6)),
                          &names_.department(residence), &names_.province(residence), &names_.district(residence)};
  });
  // Identity numbers are digits: their bytes are their UTF-8.
  std::string_view dni = dbf::trim(rows_->dni(person));
  if (!workbook::is_ascii(dni)) {
    made.dni = dbf::to_utf8(dni, codepage_);
    dni = made.dni;
  }
  const std::array<std::string_view, kIdentityFields> identity = {l.descrip, dni, *l.department, *l.province,
                                                                  *l.district};
  for (uint32_t i = 0; i < kIdentityFields; ++i)
    if (!identity[i].empty()) texts.add(i + 1, identity[i]);
  for (const DatedCell& c : rows_->cells(person, made.cells)) texts.add_date(kIdentityFields + 1 + c.column, c.value);
}

void NominalRegister::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) {
  const State& state = session_.state;
  const std::array<std::string, 5> heading = {state._cperiodo, std::string(ldescentidad), state.nom_dpto, state.nom_prov,
                                              state.nom_dist};
  const int level = state.settings._vmnivel;
  workbook::Sheet& sheet = book.sheet(1);
  const uint32_t persons = rows_ ? rows_->size() : 0;
  // Before any row is made or the second sheet counted.
  refuse_rows_past_end(sheet, kFirstRow, persons);
  // The second sheet's rows are made from its count (taken in the pass) while the first is
  // filled; the first's cells use nothing of the session.
  std::future<OutOfScheduleSheet> second = std::async(std::launch::async, [&] { return OutOfScheduleSheet::count(session_, second_.get()); });
  {
    std::vector<Made> made(xbase::worker_count());
    write_rows_on_threads(sheet, kFirstRow, persons, [&](size_t worker, uint32_t person, RowTexts& texts) {
      make_row(person, made[worker], texts);
    });
  }
  // The rows are in the sheet: their memory goes back while the count may still run.
  rows_.reset();
  sheet.set_text(5, 2, heading[0]);
  sheet.set_text(6, 3, heading[1]);
  if (level >= 6 && level <= 8) sheet.set_text(5, 10, heading[2]);
  if (level >= 7 && level <= 8) sheet.set_text(6, 10, heading[3]);
  if (level == 8) sheet.set_text(6, 16, heading[4]);
  second.get().write(session_, book);
  second_.reset();
}

}  // namespace

void r_inmun_fto_a1_a2(Session& session) {
  NominalRegister report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
