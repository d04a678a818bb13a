#include "talvero/reports/general/attendance_report.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/age_group_set.h"
#include "talvero/framework/level_driver.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_pass.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/report_context.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/attendance_count.h"

namespace vok::talvero {
namespace {

constexpr size_t kCodeWidth = 6;  // trabajo's codigo C(6)
constexpr std::string_view kTotalDescription = "TOTAL GENERAL ...";
// The key suffix of the detail row of records without a row code: after every real code,
// so that it never meets its unit's total row, whose suffix is blank.
constexpr std::string_view kBlankCodeSuffix = "\x7f\x7f\x7f\x7f\x7f\x7f";

// The groups of the chosen set in ascending eta_cod.
std::vector<AgeGroup> load_age_groups(Session& session) {
  xbase::WorkAreas& areas = session.areas;
  const int selected = areas.current_number();
  opendbf(session, "etareo");
  xbase::WorkArea& etareo = areas.current();
  std::vector<AgeGroup> groups;
  for (const AgeGroupRow& row : read_age_group_set(etareo, session.state.settings._vmgrupoetareo))
    groups.push_back({fmt::format("{:02}", row.eta_cod), std::string(dbf::trim(row.eta_desc)), row.eta_ed_ini,
                      row.eta_ed_fin});
  areas.close(etareo.number());
  areas.select(selected);
  return groups;
}

// The units of a pass: the distinct level prefixes of its presentation level among the
// establishments, one unit for all when the level has none.
struct Units {
  Units(const RecordSelection& selection, std::span<const int> prefix_fields,
        const std::array<dbf::Field, kLevelFields.size()>& level_fields) {
    std::map<std::string, uint32_t> numbers;
    std::string key;
    for (uint32_t e = 0; e < selection.establishment_count(); ++e) {
      const dbf::Row row = selection.establishment_row(e);
      key.clear();
      for (const int i : prefix_fields) key.append(row.raw(level_fields[i]));
      const auto [it, added] = numbers.try_emplace(key, static_cast<uint32_t>(prefix.size()));
      if (added) {
        prefix.push_back(key);
        sample.push_back(e);
      }
      of_establishment.push_back(it->second);
    }
  }

  std::vector<uint32_t> of_establishment;  // by establishment number
  std::vector<std::string> prefix;         // by unit: the level prefix, as stored
  std::vector<uint32_t> sample;            // by unit: an establishment with that prefix
};

// The rows of trabajo of one pass: for each unit of its presentation level, a total row
// and a detail row per row code, adding up the counts of the unit's establishments in the
// pass's scope.
class PassRows {
 public:
  PassRows(Session& session, const AttendanceVariant& v, int cpresenta, const RecordSelection& selection,
           const std::vector<AgeGroup>& groups);

  // Appends the rows of `counts` to trabajo.
  void fill(WorkTable& trabajo, const EstablishmentCounts& counts) const;
  // The pass's visits: the records of the period of the establishments in its scope.
  uint64_t visits(const EstablishmentCounts& counts) const;

 private:
  // A detail row: stored codes that trim alike share one, described as the first record's.
  struct Detail {
    uint32_t unit;
    uint32_t code;  // the row code number that counted the first record
    Counts counts;
  };

  bool counts_establishment(uint32_t establishment) const;
  // The row code of row code number `code`: the age group's code, or the stored code trimmed.
  std::string_view row_code(const EstablishmentCounts& counts, uint32_t code) const;
  std::string description(const EstablishmentCounts& counts, uint32_t code,
                          const xbase::RelationLookup* catalog) const;
  // Appends a blank row of unit `unit` under `key`.
  WorkTable::Row& new_row(WorkTable& trabajo, std::string_view key, uint32_t unit) const;
  void put(WorkTable::Row& row, const Counts& counts) const;

  Session& session_;
  const AttendanceVariant& v_;
  const RecordSelection& selection_;
  const std::vector<AgeGroup>& groups_;
  const std::span<const int> prefix_;
  const std::array<dbf::Field, kLevelFields.size()> level_fields_;
  const Units units_;
};

// The establec fields of the level prefix `prefix`.
std::array<dbf::Field, kLevelFields.size()> level_fields_of(xbase::WorkArea& establec, std::span<const int> prefix) {
  std::array<dbf::Field, kLevelFields.size()> fields{};
  for (const int i : prefix) fields[i] = establec.table().field(kLevelFields[i].name);
  return fields;
}

PassRows::PassRows(Session& session, const AttendanceVariant& v, int cpresenta, const RecordSelection& selection,
                   const std::vector<AgeGroup>& groups)
    : session_(session),
      v_(v),
      selection_(selection),
      groups_(groups),
      prefix_(level_key_fields(cpresenta)),
      level_fields_(level_fields_of(session.areas.area("establec"), prefix_)),
      units_(selection, prefix_, level_fields_) {}

bool PassRows::counts_establishment(uint32_t establishment) const {
  // Counts of a scope that reads the record hold only records of the scope.
  return !selection_.scope_by_establishment() || selection_.establishment_in_scope(establishment);
}

uint64_t PassRows::visits(const EstablishmentCounts& counts) const {
  uint64_t visits = 0;
  for (uint32_t e = 0; e < counts.establishments(); ++e)
    if (counts_establishment(e)) visits += counts.in_period(e);
  return visits;
}

std::string_view PassRows::row_code(const EstablishmentCounts& counts, uint32_t code) const {
  return v_.rules.rows == RowKind::AgeGroup ? std::string_view(groups_[code].code)
                                            : dbf::trim(counts.stored_code(code));
}

std::string PassRows::description(const EstablishmentCounts& counts, uint32_t code,
                                  const xbase::RelationLookup* catalog) const {
  if (v_.rules.rows == RowKind::AgeGroup) return groups_[code].description;
  // The catalog row that ladata's relation finds for the stored code; none reads blank.
  const uint32_t found = catalog->find_key(counts.stored_code(code));
  if (found == xbase::RelationLookup::kNone) return {};
  const dbf::Table& table = session_.areas.area(v_.catalog).table();
  return dbf::to_utf8(dbf::trim(table.row(found).text(table.field(v_.description))), table.codepage());
}

WorkTable::Row& PassRows::new_row(WorkTable& trabajo, std::string_view key, uint32_t unit) const {
  WorkTable::Row& row = trabajo.row(trabajo.append(key));
  const dbf::Row establishment = selection_.establishment_row(units_.sample[unit]);
  for (const int i : prefix_) row.level[i] = std::string(dbf::trim(establishment.raw(level_fields_[i])));
  return row;
}

void PassRows::put(WorkTable::Row& row, const Counts& counts) const {
  if (!v_.rules.extramural) {
    row.counters[1] = counts.n[0];
    row.counters[2] = counts.n[1];
  }
  const size_t attention_male = v_.rules.extramural ? 1 : 4;
  row.counters[attention_male] = counts.n[2];
  row.counters[attention_male + 1] = counts.n[3];
}

void PassRows::fill(WorkTable& trabajo, const EstablishmentCounts& counts) const {
  std::map<std::string, Detail> details;
  std::vector<Counts> totals(units_.prefix.size());
  std::string key;
  for (uint32_t e = 0; e < counts.establishments(); ++e) {
    if (!counts_establishment(e)) continue;
    const uint32_t unit = units_.of_establishment[e];
    const std::vector<Counts>& by_code = counts.by_code(e);
    for (uint32_t code = 0; code < by_code.size(); ++code) {
      const Counts& c = by_code[code];
      if (c.first == UINT32_MAX) continue;
      const std::string_view text = row_code(counts, code);
      key = units_.prefix[unit];
      if (text.empty()) {
        key.append(kBlankCodeSuffix);
      } else {
        key.append(text);
        key.resize(units_.prefix[unit].size() + kCodeWidth, ' ');
      }
      Detail& detail = details.try_emplace(key, Detail{unit, code, {}}).first->second;
      if (c.first < detail.counts.first) detail.code = code;
      detail.counts.add(c);
      totals[unit].add(c);
    }
  }

  for (uint32_t unit = 0; unit < totals.size(); ++unit) {
    if (totals[unit].first == UINT32_MAX) continue;  // no record counted
    WorkTable::Row& row = new_row(trabajo, units_.prefix[unit] + std::string(kCodeWidth, ' '), unit);
    row.texts[1] = std::string(kTotalDescription);
    put(row, totals[unit]);
  }
  std::optional<xbase::RelationLookup> catalog;
  if (!v_.catalog.empty())
    catalog.emplace(session_.areas.area(kLadataArea).table(), v_.rules.code, session_.areas.area(v_.catalog));
  for (const auto& [detail_key, detail] : details) {
    WorkTable::Row& row = new_row(trabajo, detail_key, detail.unit);
    row.texts[0] = std::string(row_code(counts, detail.code));
    row.texts[1] = description(counts, detail.code, catalog ? &*catalog : nullptr);
    put(row, detail.counts);
  }
}

class AttendanceReport final : public GeneralReport {
 public:
  AttendanceReport(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants)
      : session_(session), variants_(variants) {
    context_.creporte = std::string(creporte);
  }

  void run();
  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  // What decides the counts apart from the scope: the period, the filters of f_Validado
  // and the age groups; the establishments are numbered by establec's rows.
  struct CountKey {
    std::vector<RecordTerm> terms;
    std::vector<AgeGroup> groups;
    uint32_t establishments = 0;
    bool operator==(const CountKey&) const = default;
  };
  // A scan's counts for every establishment, kept for the passes after it.
  struct SharedCounts {
    CountKey key;
    EstablishmentCounts counts;
  };

  const AttendanceVariant* variant() const;
  void pass(const AttendanceVariant& variant);
  void count(const AttendanceVariant& variant, WorkTable& trabajo, const std::vector<AgeGroup>& groups);

  Session& session_;
  std::span<const AttendanceVariant> variants_;
  ReportContext context_;
  std::optional<SharedCounts> shared_;
};

const AttendanceVariant* AttendanceReport::variant() const {
  for (const AttendanceVariant& v : variants_)
    if (v.creporte == context_.creporte) return &v;
  return nullptr;
}

void AttendanceReport::run() {
  if (!opendbf(session_, "VOK")) return;
  const AllTablesClosed closed(session_);

  ui::UserInterface& ui = session_.ui;
  ui.status("Abriendo aplicación Excel.");
  ui.clear_status();
  context_.ctitulo1.clear();
  context_.ctitulo2.clear();
  context_.ccriterio = f_DescCriterio(session_);
  context_.chojan = 0;
  ui.status("Preparando la tabla del reporte");
  ProcesosPorNivel(session_, *this);
  session_.areas.close(kLadataArea);
  session_.areas.close_all();
  ui.status("Listo....");
  show_workbook(session_, context_.oexcel);
}

void AttendanceReport::p_ReportesX(int cpresenta) {
  const AttendanceVariant* v = variant();
  if (v == nullptr) return;
  context_.ctitulo1 = std::string(v->titulo1);
  context_.ctitulo2 = std::string(v->titulo2);
  context_.cpresenta = cpresenta;
  pass(*v);
}

void AttendanceReport::ExcelHead_Adicionales() {
  workbook::Sheet& sheet = *context_.xlsheet;
  if (variant()->rules.extramural) {
    sheet.set_text(7, 2, "ATENCIONES EXTRAMURALES");
    sheet.merge({7, 2, 7, 4});
    return;
  }
  sheet.set_text(7, 2, "ATENDIDOS");
  sheet.merge({7, 2, 7, 4});
  sheet.set_text(7, 5, "ATENCIONES");
  sheet.merge({7, 5, 7, 7});
}

void AttendanceReport::pass(const AttendanceVariant& v) {
  xbase::WorkAreas& areas = session_.areas;
  SetFilterX(session_);
  opendbf(session_, "tabetnia");
  opendbf(session_, "mstrpers");
  if (!v.catalog.empty()) opendbf(session_, v.catalog);
  areas.select(kLadataArea);
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("mstrpers"), relation_key(TermRow::Staff));
  ladata.relate(areas.area("tabetnia"), relation_key(TermRow::Ethnicity));
  if (!v.catalog.empty()) ladata.relate(areas.area(v.catalog), v.rules.code);

  std::vector<std::string> counters = {"col01", "col02", "col03"};
  if (!v.rules.extramural) counters.insert(counters.end(), {"col04", "col05", "col06"});
  WorkTable trabajo({"codigo", "descrip"}, counters);
  context_.lcampos = {{"descrip", std::string(v.caption), 50}};
  if (v.rules.extramural) {
    context_.lcampos.insert(context_.lcampos.end(),
                            {{"col01", "TOTAL", 10}, {"col02", "MASCULINO", 10}, {"col03", "FEMENINO", 10}});
  } else {
    for (int measure = 0; measure < 2; ++measure) {
      const int first = measure * 3 + 1;
      context_.lcampos.insert(context_.lcampos.end(), {{fmt::format("col{:02}", first), "TOTAL", 10},
                                                       {fmt::format("col{:02}", first + 1), "MASCULINO", 10},
                                                       {fmt::format("col{:02}", first + 2), "FEMENINO", 10}});
    }
  }
  const std::vector<AgeGroup> groups =
      v.rules.rows == RowKind::AgeGroup ? load_age_groups(session_) : std::vector<AgeGroup>{};

  count(v, trabajo, groups);

  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  if (!v.catalog.empty()) areas.close(v.catalog);
  areas.select(kLadataArea);

  // Each total is the sum of its sexes.
  for (uint32_t i = 0; i < trabajo.size(); ++i) {
    std::vector<int64_t>& c = trabajo.row(i).counters;
    for (size_t total = 0; total + 2 < c.size(); total += 3) c[total] = c[total + 1] + c[total + 2];
  }
  SendExcel(session_, context_, trabajo, *this);
}

void AttendanceReport::count(const AttendanceVariant& v, WorkTable& trabajo, const std::vector<AgeGroup>& groups) {
  const RecordSelection selection(session_);
  const PassRows rows(session_, v, context_.cpresenta, selection, groups);
  const std::string_view of = v.rules.extramural ? ". de " : " de ";
  const Settings& settings = session_.state.settings;
  CountKey key{.terms = filter_terms(settings, SectorTerms::Chosen),
               .groups = groups,
               .establishments = selection.establishment_count()};
  key.terms.push_back(period_term(settings));

  // A scope of establishments takes its counts from the first such scan of the run, which
  // counted the records of every establishment.
  const bool by_establishment = selection.scope_by_establishment();
  if (by_establishment && shared_ && shared_->key == key) {
    PassProgress(session_.ui, of, session_.areas.area(kLadataArea).table().record_count())
        .show_visits(rows.visits(shared_->counts));
    rows.fill(trabajo, shared_->counts);
    return;
  }
  EstablishmentCounts counts = count_records(session_, selection, v.rules, groups, of, by_establishment);
  rows.fill(trabajo, counts);
  // An age in no group was shown within this pass's visits; a later pass shows its own.
  if (by_establishment && !counts.unplaced_age()) shared_.emplace(SharedCounts{std::move(key), std::move(counts)});
}

}  // namespace

void run_attendance_report(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants) {
  AttendanceReport(session, creporte, variants).run();
}

}  // namespace vok::talvero
