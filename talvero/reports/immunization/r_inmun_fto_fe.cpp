/*
 * Counts the sheet's rows from the year table, then writes them into the workbook in a separate
 * step. A count starts from the passes for the scope in force and a rule plan built once. It takes
 * its counters either from a pass of its own or from an Ahead object that was fed blocks while
 * another scan ran. Both ways use the same SheetRun, so they apply the same codes, identity test
 * and column mapping. The counted rows carry their own copies of labels and counters, so write()
 * needs neither the table nor the counting state.
 */
#include "talvero/reports/immunization/r_inmun_fto_fe.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "rule_tables/r_inmun_fto_fe.h"
#include "talvero/framework/opener.h"
#include "talvero/reports/immunization/formb/formb_report.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/template/template_frame.h"
#include "talvero/reports/template/unit_rows.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kFirstRow = 20;
constexpr uint32_t kCounts = 69;
constexpr int kFirstYear = 2014;
constexpr int kRefusalSeconds = 10;

// The Form B extract's codes without 90716 and Z274, which no rule here tests.
constexpr std::array<std::string_view, 27> kCodes = {
    "90585", "Z232", "90744", "Z246", "90713", "Z240",  "90712", "90723", "Z2781", "Z251",
    "90669", "Z238", "90681", "Z268", "90657", "Z2511", "90707", "Z244",  "Z243",  "Z271",
    "90717", "90701", "90708", "Z275", "90649", "Z258", "Z276"};

// A record that holds none of the Form B extract's codes holds none of these.
static_assert(std::all_of(kCodes.begin(), kCodes.end(), [](std::string_view code) {
  // The shared pass marks records by the wider code list, so a code found only here would have its
  // records marked as holding none; the build stops instead.
  return std::find(kFormBVaccineCodes.begin(), kFormBVaccineCodes.end(), code) != kFormBVaccineCodes.end();
}));

// Built on first use and kept until the program ends, because each SheetRun stores only a pointer
// to it.
const RulePlan& plan() {
  static const std::unique_ptr<RulePlan> p = std::make_unique<RulePlan>(out_of_schedule_rules());
  return *p;
}

// The passes of the sheet at the scope in force: the consolidated ones below level 9,
// without recoding.
std::vector<UnitPass> sheet_passes(const State& state) {
  std::vector<UnitPass> passes;
  // Taken by value, so switching recoding off changes this copy alone.
  for (UnitPass p : consolidated_passes(state))
    if (p.level < 9) {
      p.recode_establishments = false;
      passes.push_back(p);
    }
  return passes;
}

// What the sheet counts over ladata's table: its passes, its rules and the terms of its own.
struct SheetRun {
  SheetRun(std::vector<UnitPass> passes, const dbf::Table& table)
      : codes(kCodes), code_fields(slot_code_fields(table)), dni(table.field("dni")) {
    run.passes = std::move(passes);
    run.plan = &plan();
    run.columns = kCounts;
    // The extract's codes are the sheet's own term: most slots hold none of them, which their
    // first two bytes already say.
    run.may_count = [this](const dbf::Row& row) { return codes.in_any(row, code_fields); };
    run.also = [dni = dni](const dbf::Row& row) { return !passed_over_identity(row.raw(dni)); };
    // Target names carry a one-based number after three characters: "col001" gives "001", then 1,
    // then counter 0, and "col069" gives counter 68.
    for (uint32_t t = 0; t < run.plan->target_count(); ++t)
      run.column_of_target.push_back(static_cast<uint32_t>(std::stoul(run.plan->target(t).substr(3)) - 1));
  }
  // may_count captures this, so a copied run would go on testing records through the object it was
  // copied from.
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;

  const SlotCodes codes;
  const std::array<dbf::Field, reg::kSlots> code_fields;
  const dbf::Field dni;
  UnitRun run;
};

}  // namespace

struct OutOfScheduleSheet::Ahead::Impl {
  Impl(Session& session, size_t threads)
      : sheet(sheet_passes(session.state), session.areas.area(kLadataArea).table()),
        counting(session, sheet.run, threads) {}
  // Must stay declared before counting, which is constructed from sheet.run; members are
  // initialised in declaration order.
  SheetRun sheet;
  UnitCounting counting;
};

OutOfScheduleSheet::Ahead::Ahead(Session& session, size_t threads) : impl_(std::make_unique<Impl>(session, threads)) {}
// Defined here because unique_ptr can destroy Impl only where its type is complete.
OutOfScheduleSheet::Ahead::~Ahead() = default;
void OutOfScheduleSheet::Ahead::records(size_t worker, const xbase::RowBlock& block,
                                        std::span<const uint8_t> without_wider) {
  impl_->counting.records(worker, block, without_wider);
}

// Uses the same year limit and the same pass list as count(), so the two agree on whether there is
// anything to count.
bool OutOfScheduleSheet::counts_records(const State& state) {
  return state.settings._vmfechafin.year() >= kFirstYear && !sheet_passes(state).empty();
}

const RuleTable& out_of_schedule_rules() {
  static const RuleTable t = RuleTable::parse(rule_tables::r_inmun_fto_fe_name, rule_tables::r_inmun_fto_fe);
  return t;
}

void r_inmun_fto_fe(Session& session, workbook::Workbook& book) { OutOfScheduleSheet::count(session).write(session, book); }

OutOfScheduleSheet OutOfScheduleSheet::count(Session& session, Ahead* ahead) {
  State& state = session.state;
  ui::UserInterface& ui = session.ui;
  OutOfScheduleSheet sheet;
  const int year = state.settings._vmfechafin.year();
  if (year < kFirstYear) {
    ui.status_wait(fmt::format("Reporte no disponible para el año {}", year), kRefusalSeconds);
    return sheet;
  }
  // Looked up for every year, though the sheet is the register's own workbook's.
  if (!find_template(session, "201_Reporte_Inmunizaciones_FtoA1A2_2016", {".XLTX", ".XLT"})) return sheet;

  ui.status("Procesando ...");
  if (!AbrirBD(session, "vok")) return sheet;
  // Set once ladata is open, even if no pass applies: write() then still fills the headings and
  // formats the columns, with no rows.
  sheet.counted_ = true;
  std::vector<Row>& rows = sheet.rows_;
  std::vector<UnitPass> passes = sheet_passes(state);
  if (!passes.empty()) {
    std::vector<UnitRow> counted;
    if (ahead != nullptr) {
      counted = ahead->impl_->counting.rows(session);
    } else {
      // Has to outlive the call below, since run.run refers back to this object.
      const SheetRun run(std::move(passes), session.areas.area(kLadataArea).table());
      counted = count_unit_rows(session, run.run);
    }
    const dbf::Table& records = session.areas.area(kLadataArea).table();
    const dbf::Field estab = records.field("cod_estab");
    const std::array<dbf::Field, 3> residence = {records.field("cod_dpto"), records.field("cod_prov"),
                                                 records.field("cod_dist")};
    const ResidenceNames names = ResidenceNames::read(session);
    for (const UnitRow& u : counted) {
      Row row{{}, u.counters};
      // Record numbers here start at 1, so 1 reads row 0 of the table; 0 means no record was
      // counted, and the row keeps its counters with four blank labels.
      if (u.last_counted != 0) {
        const dbf::Row r = records.row(u.last_counted - 1);
        std::string res;
        for (const dbf::Field& f : residence) res += r.raw(f);
        row.label = {std::string(dbf::trim(dbf::to_utf8(res, records.codepage()) + " / " + estab_number(r.raw(estab)))),
                     names.department(res), names.province(res), names.district(res)};
      }
      rows.push_back(std::move(row));
    }
    session.areas.area(kLadataArea).clear_filter();
  }
  // Closed only after the labels have been copied out of its records.
  session.areas.close(kLadataArea);
  // Stable, so rows with equal labels, including the blank ones, keep the order in which they were
  // counted.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.label[0].empty() != b.label[0].empty()) return b.label[0].empty();
    return a.label[0] < b.label[0];
  });
  return sheet;
}

void OutOfScheduleSheet::write(Session& session, workbook::Workbook& book) const {
  if (!counted_) return;
  const State& state = session.state;
  session.ui.status("Abriendo aplicación Excel.");
  session.ui.status("Preparando la tabla del reporte");
  workbook::Sheet& sheet = book.sheet(2);
  uint32_t at = kFirstRow;
  for (const Row& row : rows_) {
    for (uint32_t c = 0; c < row.label.size(); ++c)
      if (!row.label[c].empty()) sheet.set_text(at, c + 1, row.label[c]);
    // Zeros are written too. Counter 0 goes to column 5 and counter 68 to column 73, after the
    // four label columns.
    for (uint32_t c = 0; c < kCounts; ++c) sheet.set_number(at, c + 5, row.counts[c]);
    ++at;
  }
  sheet.set_text(5, 2, state._cperiodo);
  sheet.set_text(6, 3, state._centinombre);
  const int level = state.settings._vmnivel;
  // The names build up with the level: 6 shows the first, 7 adds the second and 8 adds the third;
  // other levels leave these cells untouched.
  if (level >= 6 && level <= 8) sheet.set_text(5, 8, state.nom_dpto);
  if (level >= 7 && level <= 8) sheet.set_text(6, 8, state.nom_prov);
  if (level == 8) sheet.set_text(6, 28, state.nom_dist);
  sheet.set_column_width(1, 1, 20);
  sheet.set_column_width(2, 4, 30);
  sheet.set_column_width(5, 4 + kCounts, 20);
  sheet.edit_columns(5, 4 + kCounts, [](workbook::Style& s) { s.number_format = std::string(kFormBCountFormat); });
}

}  // namespace vok::talvero
