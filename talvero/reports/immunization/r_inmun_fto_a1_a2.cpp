#include "talvero/reports/immunization/r_inmun_fto_a1_a2.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/fixed_key_index.h"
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
constexpr std::string_view kDashes = "---";

// A person's row: the record that made it gives its labels; each dated column holds a
// date serial, kDashesMark for "---", or 0 when no rule wrote it.
constexpr int32_t kDashesMark = -1;
struct PersonRow {
  std::string dni;        // trailing blanks removed, as stored
  std::string residence;  // cod_dpto + cod_prov + cod_dist, as stored
  std::string estab;      // cod_estab read as a number
  std::vector<int32_t> columns;
};

// The records of one block that wrote a column, one after another.
struct DatedRecords {
  std::string keys;                // per record: dni, its trailing blanks made spaces, the field's width
  std::string places;              // per record: 6 residence bytes + cod_estab
  std::vector<int32_t> dates;
  std::vector<uint32_t> writes;    // column << 1 | dashes, record after record
  std::vector<uint32_t> write_ends;
  void clear() {
    keys.clear(), places.clear(), dates.clear(), writes.clear(), write_ends.clear();
  }
};

struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context)
      : items(table), evaluator(plan, context) {}
  RecordItems items;
  RuleEvaluator evaluator;
  std::vector<RuleHit> hits;
};

std::string date_text(int32_t serial) {
  if (serial == kDashesMark) return std::string(kDashes);
  const dbf::Date d = dbf::Date::from_serial(serial);
  return fmt::format("{:02}-{:02}-{:04}", d.day(), d.month(), d.year());
}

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
    rows_.clear();
    row_of_.reset();
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) override;

 private:
  // Every period ending up to 2016 takes the 2014-2016 rules, whatever its year.
  FormBEra era() const {
    const int year = session_.state.settings._vmfechafin.year();
    return year <= 2016 ? FormBEra::Y2014To2016 : year == 2017 ? FormBEra::Y2017 : FormBEra::From2018;
  }
  void deliver(const DatedRecords& block, size_t dni_length, size_t estab_length);
  void write_row(workbook::Sheet& sheet, uint32_t r, const PersonRow& p);

  Session& session_;
  std::vector<PersonRow> rows_;
  std::optional<xbase::FixedKeyIndex> row_of_;  // the row of each padded dni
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
  const RuleContext context{s._vmfechaini.year() * 100 + s._vmfechaini.month(),
                            s._vmfechafin.year() * 100 + s._vmfechafin.month()};
  const SlotCodes codes(kFormBVaccineCodes);
  const std::array<dbf::Field, reg::kSlots> code_fields = slot_code_fields(table);
  const dbf::Field dni = table.field("dni"), fecha = table.field("fecha"), estab = table.field("cod_estab");
  const std::array<dbf::Field, 3> residence = {table.field("cod_dpto"), table.field("cod_prov"), table.field("cod_dist")};
  if (!row_of_) row_of_.emplace(dni.length);

  const size_t threads = xbase::worker_count();
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(table, plan, context));
  xbase::scan_blocks<DatedRecords>(
      table, {.threads = threads},
      [&](size_t worker, const xbase::RowBlock& block, DatedRecords& out) {
        out.clear();
        Worker& w = *workers[worker];
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || !selection.in_period(row)) continue;
          const uint32_t e = selection.establishment(row);
          if (!selection.in_scope(row, e) || !selection.validado(row, e)) continue;
          if (!codes.in_any(row, code_fields)) continue;
          if (passed_over_identity(row.raw(dni))) continue;
          const std::string_view id = dbf::trim_right(row.raw(dni));
          w.items.load(row);
          w.hits.clear();
          w.evaluator.evaluate(w.items, w.hits);
          const size_t first_write = out.writes.size();
          for (const RuleHit& h : w.hits) {
            const DatedWrite write = dated_write(h);
            if (write != DatedWrite::Nothing) out.writes.push_back(column_of[h.target] << 1 | (write == DatedWrite::Dashes));
          }
          if (out.writes.size() == first_write) continue;
          out.write_ends.push_back(static_cast<uint32_t>(out.writes.size()));
          out.keys.append(id);
          out.keys.append(dni.length - id.size(), ' ');
          for (const dbf::Field& f : residence) out.places.append(row.raw(f));
          out.places.append(row.raw(estab));
          out.dates.push_back(row.date(fecha).serial());
        }
      },
      [&](const DatedRecords& block) { deliver(block, dni.length, estab.length); });
  session_.areas.area(kLadataArea).clear_filter();

  names_ = ResidenceNames::read(session_);
}

// AgregarX for each record in turn, then its columns: the record stored later overwrites.
void NominalRegister::deliver(const DatedRecords& block, size_t dni_length, size_t estab_length) {
  const size_t place_length = 6 + estab_length;
  uint32_t write = 0;
  for (size_t r = 0; r < block.dates.size(); ++r) {
    const char* key = block.keys.data() + r * dni_length;
    const uint32_t number = row_of_->add(key);
    if (number == rows_.size()) {
      const std::string_view place = std::string_view(block.places).substr(r * place_length, place_length);
      rows_.push_back({std::string(dbf::trim_right(std::string_view(key, dni_length))), std::string(place.substr(0, 6)),
                       estab_number(place.substr(6)), std::vector<int32_t>(columns_, 0)});
    }
    PersonRow& p = rows_[number];
    for (; write < block.write_ends[r]; ++write) {
      const uint32_t w = block.writes[write];
      p.columns[w >> 1] = (w & 1) != 0 ? kDashesMark : block.dates[r];
    }
  }
}

void NominalRegister::write_row(workbook::Sheet& sheet, uint32_t r, const PersonRow& p) {
  const std::array<std::string, kIdentityFields> identity = {
      dbf::to_utf8(p.residence, codepage_) + " / " + p.estab, dbf::to_utf8(dbf::trim(p.dni), codepage_),
      names_.department(p.residence), names_.province(p.residence), names_.district(p.residence)};
  for (uint32_t i = 0; i < kIdentityFields; ++i)
    if (!identity[i].empty()) sheet.set_text(r, i + 1, identity[i]);
  for (uint32_t c = 0; c < p.columns.size(); ++c)
    if (p.columns[c] != 0) sheet.set_text(r, kIdentityFields + 1 + c, date_text(p.columns[c]));
}

void NominalRegister::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view) {
  const State& state = session_.state;
  workbook::Sheet& sheet = book.sheet(1);
  uint32_t r = kFirstRow;
  for (const PersonRow& p : rows_) write_row(sheet, r++, p);
  sheet.set_text(5, 2, state._cperiodo);
  sheet.set_text(6, 3, ldescentidad);
  const int level = state.settings._vmnivel;
  if (level >= 6 && level <= 8) sheet.set_text(5, 10, state.nom_dpto);
  if (level >= 7 && level <= 8) sheet.set_text(6, 10, state.nom_prov);
  if (level == 8) sheet.set_text(6, 16, state.nom_dist);
  r_inmun_fto_fe(session_, book);
}

}  // namespace

void r_inmun_fto_a1_a2(Session& session) {
  NominalRegister report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
