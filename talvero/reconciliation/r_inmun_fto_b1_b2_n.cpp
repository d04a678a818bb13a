#include "talvero/reconciliation/r_inmun_fto_b1_b2_n.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/files/resolve.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/table_writer.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"
#include "talvero/reconciliation/copiarenirectorio.h"
#include "talvero/reconciliation/dose_rules.h"
#include "talvero/reconciliation/qota_jux.h"
#include "talvero/reconciliation/verifdirectorio.h"
#include "talvero/reports/immunization/formb/formb_report.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/template/template_frame.h"
#include "talvero/reports/template/unit_rows.h"

namespace vok::talvero {
namespace {

constexpr int kRefusalSeconds = 10;

// The Form B template the era and the scope level ask for; empty where there is none (2017
// at the residence levels, from 2018 at every geographic level).
std::string template_name(int year, int nivel) {
  const FormBEra era = formb_era(year);
  if (era == FormBEra::Until2013) return std::string(kFormBTemplate2013);
  const bool geographic = nivel >= 6;
  if ((era == FormBEra::Y2017 && nivel >= 9) || (era == FormBEra::From2018 && geographic)) return "";
  return fmt::format("{}({})_{}", kFormBTemplatePrefix, geographic ? "Ubigeo" : "Administrativo",
                     era == FormBEra::Y2014To2016 ? "2016"
                     : era == FormBEra::Y2017     ? "2017"
                                                  : "2018");
}

// One row of the work table: its year, month and establishment, its labels and counters.
struct DoseRow {
  int ano = 0;
  int mes = 0;
  std::string cod_2000;  // the records' cod_estab, as stored
  UnitRow labels;        // codigo and descrip1-descrip3, UTF-8
  std::vector<double> counters;
};

// What one scanning thread gathers: counts by year-month and establishment, each group with
// the first of its records that the thread read.
struct Gathered {
  std::unordered_map<uint64_t, uint32_t> group_of;  // (year * 100 + month) << 32 | establishment
  std::vector<uint64_t> keys;
  std::vector<uint32_t> first_row;
  std::vector<std::string> cod_estab;  // of the group's first record
  std::vector<double> counts;  // group * targets
  size_t last = 0;             // the group found last

  double* group(uint64_t key, uint32_t row, std::string_view estab, size_t targets) {
    // A thread reads its records in table order, those of a group mostly one after another.
    if (!keys.empty() && key == keys[last] && row > first_row[last]) return counts.data() + last * targets;
    const auto [it, added] = group_of.try_emplace(key, static_cast<uint32_t>(keys.size()));
    last = it->second;
    if (added) {
      keys.push_back(key);
      first_row.push_back(row);
      cod_estab.emplace_back(estab);
      counts.resize(counts.size() + targets, 0);
    } else if (row < first_row[it->second]) {
      first_row[it->second] = row;
      cod_estab[it->second] = estab;
    }
    return counts.data() + static_cast<size_t>(it->second) * targets;
  }
};

struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context) : items(table), evaluator(plan, context) {}
  RecordItems items;
  RuleEvaluator evaluator;
  std::vector<RuleHit> hits;
  xbase::RelationLookup::LastFound establishment;  // the records come in runs of one establishment
  Gathered gathered;
};

// Rows a thread reads at a time into a buffer of its own.
constexpr uint32_t kBlockRows = 4096;

// year * 100 + month of a record's date: read off its digits, which a date of the period has.
uint64_t year_month(const dbf::Row& row, const dbf::Field& fecha) {
  const std::string_view text = row.raw(fecha);
  if (dbf::Date::is_date_text(text)) {
    const auto digit = [&](size_t i) { return static_cast<uint64_t>(text[i] - '0'); };
    return ((digit(0) * 10 + digit(1)) * 10 + digit(2)) * 1000 + digit(3) * 100 + digit(4) * 10 + digit(5);
  }
  const dbf::Date date = row.date(fecha);
  return static_cast<uint64_t>(date.year() * 100 + date.month());
}

// The first pass: the records of the extract (FilterCad and a vaccine code) whose
// establishment lies in a unit of the pass's listing, each through the era's rules once. The
// threads take the table's blocks in turn, in no order: the counts are sums, and each group
// keeps the cod_estab of its first record in the table.
Gathered count_records(Session& session, const RecordSelection& selection, const std::vector<uint8_t>& listed,
                       const RulePlan& plan) {
  const dbf::Table& table = session.areas.area(kLadataArea).table();
  const Settings& s = session.state.settings;
  const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
  const SlotCodes codes(kFormBVaccineCodes);
  const std::array<dbf::Field, reg::kSlots> code_fields = slot_code_fields(table);
  const dbf::Field fecha = table.field("fecha"), estab = table.field("cod_estab");
  const size_t targets = plan.target_count();

  const uint32_t rows = table.record_count();
  const size_t blocks = (static_cast<size_t>(rows) + kBlockRows - 1) / kBlockRows;
  const size_t threads = std::clamp<size_t>(xbase::worker_count(), 1, std::max<size_t>(blocks, 1));
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(table, plan, context));
  xbase::scan_blocks_in_any_order(table, {.threads = threads, .block_rows = kBlockRows},
                                  [&](size_t part, const xbase::RowBlock& block, size_t) {
    Worker& w = *workers[part];
    for (uint32_t i = 0; i < block.count(); ++i) {
      const dbf::Row row = block.row(i);
      // Most records hold no vaccine code: that test comes first, as it is the cheapest.
      if (row.deleted() || !codes.in_any(row, code_fields) || !selection.in_period(row)) continue;
      const uint32_t e = selection.establishment(row, w.establishment);
      if (!listed[e] || !selection.in_scope(row, e) || !selection.validado(row, e)) continue;
      double* counts = w.gathered.group(year_month(row, fecha) << 32 | e, block.first() + i, row.raw(estab), targets);
      w.items.load(row);
      w.hits.clear();
      w.evaluator.evaluate(w.items, w.hits);
      for (const RuleHit& h : w.hits) {
        if (h.set_zero) throw std::logic_error("the dose extract's rules only add to their rows");
        counts[h.target] += h.value;
      }
    }
  });
  Gathered all = std::move(workers[0]->gathered);
  for (size_t t = 1; t < threads; ++t) {
    const Gathered& other = workers[t]->gathered;
    for (size_t g = 0; g < other.keys.size(); ++g) {
      double* into = all.group(other.keys[g], other.first_row[g], other.cod_estab[g], targets);
      for (size_t c = 0; c < targets; ++c) into[c] += other.counts[g * targets + c];
    }
  }
  return all;
}

// The rows of the run by their key idperi: the year, the month and cod_2000 without its
// blanks. The records are counted in the first pass; a later pass finds every record's row
// made, and the establishment pass at a DISA or a Red gives the rows their recoded code.
std::map<std::string, DoseRow> count_rows(Session& session, const std::vector<int>& levels) {
  std::map<std::string, DoseRow> rows;
  const State& state = session.state;
  const int first = levels.front();
  UnitNames names(session, first);
  const RecordSelection selection(session, SectorTerms::ChosenOrAll);
  const UnitListing listing = scope_listing(state, first);
  std::vector<uint8_t> listed(selection.establishment_count());
  for (uint32_t e = 0; e < selection.establishment_count(); ++e)
    listed[e] = names.listed(selection.establishment_row(e), listing);

  const FormBEra era = formb_era(state.settings._vmfechafin.year());
  const RulePlan& plan = dose_plan(era);
  std::vector<uint32_t> column_of(plan.target_count());
  for (uint32_t t = 0; t < plan.target_count(); ++t) column_of[t] = formb_column(plan, t);
  const Gathered gathered = count_records(session, selection, listed, plan);

  const int nivel = state.settings._vmnivel;
  const bool recoded = (nivel == 2 || nivel == 3) && std::find(levels.begin(), levels.end(), 5) != levels.end();
  std::unordered_map<uint32_t, UnitRow> labels;  // by establishment
  // The groups as their first records lie in the table: of two with one key, the first stays.
  std::vector<size_t> order(gathered.keys.size());
  for (size_t g = 0; g < order.size(); ++g) order[g] = g;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return gathered.first_row[a] < gathered.first_row[b]; });
  for (const size_t g : order) {
    const uint64_t key = gathered.keys[g];
    const auto e = static_cast<uint32_t>(key & 0xffffffffu);
    const int month = static_cast<int>(key >> 32);
    auto [label, added] = labels.try_emplace(e);
    if (added) {
      const dbf::Row establishment = selection.establishment_row(e);
      label->second = names.row(establishment);
      if (recoded) label->second.codigo = names.recoded(establishment);
    }
    DoseRow row;
    row.ano = month / 100;
    row.mes = month % 100;
    row.cod_2000 = gathered.cod_estab[g];
    row.labels = label->second;
    row.counters.assign(qota_jux::kDoseCounters, 0);
    for (uint32_t t = 0; t < plan.target_count(); ++t) row.counters[column_of[t]] += gathered.counts[g * plan.target_count() + t];
    rows.emplace(fmt::format("{:04}{:02}{}", row.ano, row.mes, dbf::trim(row.cod_2000)), std::move(row));
  }
  return rows;
}

// infovalidado.dbf written whole beside the old file and renamed over it.
void write_infovalidado(Session& session, const std::map<std::string, DoseRow>& rows) {
  const dbf::CreateOptions options;
  xbase::TableWriter writer(files::resolve(qota_jux::path(session.state, qota_jux::kInfovalidado)),
                            qota_jux::infovalidado_fields(), options);
  const dbf::Table& t = writer.table();
  const dbf::Field ano = t.field("ano"), mes = t.field("mes"), cod_2000 = t.field("cod_2000"), codigo = t.field("codigo");
  const std::array<dbf::Field, 3> descrip = {t.field("descrip1"), t.field("descrip2"), t.field("descrip3")};
  std::vector<dbf::Field> counters;
  for (uint32_t c = 1; c <= qota_jux::kDoseCounters; ++c) counters.push_back(t.field(formb_counter_name(c)));
  for (const auto& [key, row] : rows) {
    dbf::RecordBuffer& r = writer.blank_row();
    r.set_integer(ano, row.ano);
    r.set_text(mes, fmt::format("{:02}", row.mes));
    r.set_text(cod_2000, row.cod_2000);
    r.set_text(codigo, dbf::from_utf8(row.labels.codigo, options.codepage));
    for (size_t d = 0; d < descrip.size(); ++d) r.set_text(descrip[d], dbf::from_utf8(row.labels.descrip[d], options.codepage));
    for (size_t c = 0; c < counters.size(); ++c) r.set_number(counters[c], row.counters[c]);
    writer.append(r);
  }
  writer.commit();
}

// Steps 1 to 3: the work folder's tree and the master tables, at every run.
void prepare_work_folder(Session& session) {
  for (const std::string_view folder : qota_jux::kFolders) verifdirectorio(session, qota_jux::path(session.state, folder), 0);
  for (const std::string_view table : qota_jux::kMasterTables)
    copiarenirectorio(session, session.state._pathdatos / table, 0);
}

}  // namespace

void r_inmun_fto_b1_b2_n(Session& session) {
  State& state = session.state;
  prepare_work_folder(session);
  state.arch_xls.clear();
  const Settings& s = state.settings;
  if (s._vmfechaini.year() != s._vmfechafin.year()) {
    session.ui.status_wait("El periodo de fechas debe corresponder al mismo Año", kRefusalSeconds);
    session.ended_early = true;
    return;
  }
  const std::optional<std::string> file =
      find_template(session, template_name(s._vmfechafin.year(), s._vmnivel), {".XLTX", ".XLT"});
  if (!file) {
    session.ended_early = true;
    return;
  }
  state.arch_xls = *file;

  const AllTablesClosed closed(session);
  session.ui.status("Procesando ...");
  if (!AbrirBD(session, "vok")) return;
  const std::vector<int> levels = presentation_levels(s._vmnivel, state._cnivelactual);
  // The residence levels list no units: their passes make no row.
  std::map<std::string, DoseRow> rows;
  if (levels.front() <= 8) rows = count_rows(session, levels);
  write_infovalidado(session, rows);
  session.areas.close_all();
  session.ui.message("Termino el proceso de Información de Vacuna", "Aviso al Usuario", ui::Icon::Information,
                     ui::Buttons::Ok);
}

}  // namespace vok::talvero
