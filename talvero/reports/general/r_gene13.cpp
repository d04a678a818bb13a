/*
 * Counts records by row and age group and writes a sheet where each row has two measures, in total
 * and per group. Gene13Report opens the catalogs, loads the age groups and sizes the columns from
 * them. One of two counters then goes over the records: AttendedCounter finds the row from stored
 * codes, FamilyPlanCounter from a rule table. Gene13Rows turns row numbers back into codes and
 * descriptions, and the table goes to SendExcel. The groups must be loaded before columns,
 * counters and headings are made, as these take their number from groups_.
 */
#include "talvero/reports/general/r_gene13.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "rule_tables/r_gene13.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/records/record_items.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/reports/general/general_report.h"
#include "talvero/reports/general/general_rows.h"
#include "talvero/reports/general/period_ethnicity.h"

namespace vok::talvero {
namespace {

// What a row stands for. The value also picks the counter, the catalog and its relation, and the
// source of the descriptions, so a new one has to be handled in each of those places.
enum class Rows { District, EthnicGroup, CareUnit, FamilyPlan };

struct Column {
  std::string_view caption;
  double width;
};

struct Variant {
  std::string_view creporte;
  std::string_view titulo1;
  std::string_view titulo2;
  Rows rows;
  Column codigo, descrip;
  std::string_view first_measure, second_measure;  // the two columns of the totals and of each group
  std::string_view condition_field;                // "A" to "C": the condition code
  bool shows_unplaced_age;                         // an age in no group is shown
};

constexpr std::string_view kAttended = "ATENDIDO";
constexpr std::string_view kAttention = "ATENCION";

constexpr Variant kVariants[] = {
    {"A", "NUMERO ATENDIDOS Y ATENCIONES AL ESTABLECIMIENTO POR GRUPO ETAREO", "SEGÚN DISTRITO DE PROCEDENCIA",
     Rows::District, {"UBIGEO", 8}, {"DISTRITO DE PROCEDENCIA", 50}, kAttended, kAttention, "establec", false},
    {"B", "NUMERO ATENDIDOS Y ATENCIONES AL ESTABLECIMIENTO POR GRUPO ETAREO", "SEGÚN PERTENENCIA ETNICA",
     Rows::EthnicGroup, {"Nro", 4}, {"PERTENECIA ETNICA", 50}, kAttended, kAttention, "establec", true},
    {"C", "NUMERO DE ATENDIDOS Y ATENCIONES POR SERVICIO", "SEGÚN GRUPOS ETAREOS", Rows::CareUnit, {"CODIGO", 6},
     {"UNIDADES PRESTADORAS DE SALUD", 50}, kAttended, kAttention, "servicio", true},
    {"D", "OTRAS ACTIVIDADES DE SALUD", "PLAN FAMILIAR", Rows::FamilyPlan, {"CODIGO", 8}, {"ACTIVIDAD", 53},
     "ELABORADO", "EJECUTADO", {}, true},
};

// The rows of "D", numbered as counted.
struct RiskRow {
  std::string_view code;
  std::string_view description;
};
// A row's position is its number in the counts: Target::row and Gene13Rows both index this array.
constexpr std::array<RiskRow, 3> kRiskRows = {{{"U721", "PLAN FAMILIAR DE ALTO RIESGO"},
                                               {"U722", "PLAN FAMILIAR DE MEDIANO RIESGO"},
                                               {"U723", "PLAN FAMILIAR DE BAJO RIESGO"}}};

const Variant* find_variant(std::string_view creporte) {
  for (const Variant& v : kVariants)
    if (v.creporte == creporte) return &v;
  return nullptr;
}

// Counters of a row: the two totals, then two per group.
size_t counter_count(const std::vector<AgeGroup>& groups) { return 2 + 2 * groups.size(); }

// Adds one record to its row: the measure's total and its group's column.
void raise(int64_t* counts, uint32_t group, int measure) {
  // Both cells rise together, so a total equals the sum of its group columns. With group 3 and
  // measure 1, counts[1] and counts[9] rise. The group is used as an index, so callers must sort
  // out kNoGroup first.
  ++counts[measure];
  ++counts[2 + 2 * group + measure];
}

// The group of the record, or kNoGroup, showing the age where the variant does.
uint32_t group_or_note(const Variant& v, const std::vector<AgeGroup>& groups, int64_t edad, EstablishmentCounts& into,
                       const PassRecord& record, VisitNotes& notes) {
  const uint32_t group = group_of(groups, edad);
  if (group == kNoGroup && v.shows_unplaced_age) {
    // The status shows the age right-aligned in ten characters, so 130 follows seven spaces.
    // Records out of scope show nothing, but the call after this one is made for them too.
    if (record.in_scope) notes.status(fmt::format("{:>10}", edad));
    into.note_texts();
  }
  return group;
}

// Counts "A" to "C": attended and attentions by the row code of the record.
class AttendedCounter {
 public:
  // Looks up just the fields that this variant's row code needs; code_width() and row_code()
  // choose by the same v.rows. The last branch means EthnicGroup, since Gene13Report::count does
  // not build this counter for FamilyPlan.
  AttendedCounter(Session& session, const Variant& v, const RecordSelection& selection,
                  const std::vector<AgeGroup>& groups)
      : v_(v),
        selection_(selection),
        groups_(groups),
        screen_(ladata(session), v.condition_field, false),
        edad_(ladata(session).field("edad")) {
    const dbf::Table& records = ladata(session);
    if (v.rows == Rows::District) {
      // The order matters: row_code() joins the fields as listed, and the result must match the
      // key cod_dpto+cod_prov+cod_dist that Gene13Rows searches with.
      for (const std::string_view name : {"cod_dpto", "cod_prov", "cod_dist"}) district_.push_back(records.field(name));
    } else if (v.rows == Rows::CareUnit) {
      code_ = records.field("cod_servsa");
    } else {
      ethnicity_.emplace(session);
    }
  }

  // The width of the stored row codes.
  size_t code_width() const {
    // 6 is also the size of the buffer in row_code(), so the widths of the three district fields
    // must add up to exactly that.
    return v_.rows == Rows::District ? 6 : v_.rows == Rows::CareUnit ? code_.length : ethnicity_->width();
  }

  void count(size_t, EstablishmentCounts& into, const PassRecord& record, VisitNotes& notes) const {
    const dbf::Row& row = record.row;
    const char condition = screen_.takes(row);
    if (condition == 0 || !selection_.validado(row, record.establishment)) return;
    // number_of gets no length, so row_code() has to deliver code_width() bytes, padding included;
    // trimming waits until Gene13Rows shows the code.
    int64_t* counts = into.reach(record.establishment, into.number_of(row_code(row).data()), row.recno());
    const uint32_t group = group_or_note(v_, groups_, row.integer(edad_), into, record, notes);
    // A record whose age is in no group has reached its row but adds nothing, not even to the
    // totals.
    if (group == kNoGroup) return;
    // Conditions N and R count as attended and as attention, any other accepted one as attention
    // alone. An N in group 2 raises counts[0] and counts[6] here, then counts[1] and counts[7]
    // below.
    if (condition == 'N' || condition == 'R') raise(counts, group, 0);
    raise(counts, group, 1);
  }

 private:
  static const dbf::Table& ladata(Session& session) { return session.areas.area(kLadataArea).table(); }

  // The record's row code as stored, code_width() bytes.
  std::string_view row_code(const dbf::Row& row) const {
    if (v_.rows == Rows::CareUnit) return row.raw(code_);
    if (v_.rows == Rows::EthnicGroup) return ethnicity_->of(row);
    // The three fields are not side by side in every year table.
    thread_local std::array<char, 6> district;
    // Each thread refills its own buffer, so the returned view holds until that thread's next
    // call; count() uses it up at once. Fields holding "15", "01" and "08" give "150108".
    char* out = district.data();
    for (const dbf::Field& f : district_) {
      const std::string_view part = row.raw(f);
      std::copy(part.begin(), part.end(), out);
      out += part.size();
    }
    return {district.data(), district.size()};
  }

  const Variant& v_;
  const RecordSelection& selection_;
  const std::vector<AgeGroup>& groups_;
  const AttendanceScreen screen_;
  const dbf::Field edad_;
  std::vector<dbf::Field> district_;             // "A": cod_dpto, cod_prov, cod_dist
  dbf::Field code_;                              // "C": cod_servsa
  std::optional<EthnicGroupOfRecord> ethnicity_;  // "B"
};

// The plan of the family-plan rules, compiled once per run.
const RulePlan& family_plan_rules() {
  // Kept until the program ends, so the plan outlives the evaluators that FamilyPlanCounter builds
  // on it.
  static const RulePlan plan(RuleTable::parse(rule_tables::r_gene13_name, rule_tables::r_gene13));
  return plan;
}

constexpr std::array<std::string_view, 2> kPlanSheets = {"APP", "AMS"};

// Counts "D": the family plan that the rules find, drawn up or carried out.
class FamilyPlanCounter {
 public:
  // Resolves each rule target once to a row and a measure: "U723_ejecutado" becomes row 2, measure
  // 1. A name that does not fit throws before any record is read.
  FamilyPlanCounter(const dbf::Table& records, const Variant& v, const RecordSelection& selection,
                    const std::vector<AgeGroup>& groups)
      : v_(v), selection_(selection), groups_(groups), fichafam_(records.field("fichafam")) {
    const RulePlan& plan = family_plan_rules();
    for (uint32_t t = 0; t < plan.target_count(); ++t) {
      const std::string& name = plan.target(t);
      // Without an underscore find() gives npos, and npos + 1 wraps to 0, so code and measure are
      // both the whole name. No name is valid as both, so it is rejected below.
      const size_t mark = name.find('_');
      uint32_t row = 0;
      while (row < kRiskRows.size() && kRiskRows[row].code != name.substr(0, mark)) ++row;
      const std::string_view measure = std::string_view(name).substr(mark + 1);
      if (row == kRiskRows.size() || (measure != "elaborado" && measure != "ejecutado"))
        throw std::logic_error(fmt::format("the family-plan rules count an unknown {}", name));
      // Pushed in target order, because count() indexes this list with the target number of a hit.
      targets_.push_back({row, measure == "elaborado" ? 0 : 1});
    }
    // One Worker per thread is made before counting starts, so count() never resizes the vector
    // while threads use it.
    for (size_t w = 0; w < xbase::worker_count(); ++w) workers_.emplace_back(records, plan);
  }

  void count(size_t worker, EstablishmentCounts& into, const PassRecord& record, VisitNotes& notes) const {
    const dbf::Row& row = record.row;
    if (activity_sheet(row.text(fichafam_), kPlanSheets)) return;
    // Each thread changes its own entry alone, which lets count() be const and work without a
    // lock.
    Worker& w = workers_[worker];
    w.items.load(row);
    // The vector is reused from record to record and must be emptied, or a hit of the previous
    // record could be taken for this one's.
    w.hits.clear();
    w.evaluator.evaluate(w.items, w.hits);
    if (w.hits.empty() || !selection_.validado(row, record.establishment)) return;
    const Target& target = targets_[w.hits.front().target];  // the rules let one item decide
    // The row number is fixed by the rules, so number_of is not needed and the pass is given a
    // code width of 0.
    int64_t* counts = into.reach(record.establishment, target.row, row.recno());
    // The age comes from the items loaded above, so load() must have run for this record.
    const uint32_t group = group_or_note(v_, groups_, w.items.edad(), into, record, notes);
    if (group != kNoGroup) raise(counts, group, target.measure);
  }

 private:
  struct Target {
    uint32_t row;  // in kRiskRows
    int measure;   // 0 drawn up, 1 carried out
  };
  // One thread's reading of the records.
  struct alignas(128) Worker {
    // The 128-byte alignment keeps neighbouring entries of the vector on separate cache lines, so
    // threads writing to their own Worker do not slow each other down.
    Worker(const dbf::Table& records, const RulePlan& plan) : items(records), evaluator(plan) {}
    RecordItems items;
    RuleEvaluator evaluator;
    std::vector<RuleHit> hits;
  };

  const Variant& v_;
  const RecordSelection& selection_;
  const std::vector<AgeGroup>& groups_;
  const dbf::Field fichafam_;
  std::vector<Target> targets_;  // by target number
  mutable std::vector<Worker> workers_;  // by worker; each used by its own thread only
};

// The rows of a variant: the stored codes described by their catalog, or the risk rows.
class Gene13Rows final : public RowSource {
 public:
  // Prepares the lookup from a stored code to its catalog row; open_catalogs must have opened the
  // catalog first. FamilyPlan gets no lookup, as its rows are in kRiskRows.
  Gene13Rows(Session& session, const Variant& v) : session_(session), v_(v) {
    xbase::WorkAreas& areas = session.areas;
    const dbf::Table& records = areas.area(kLadataArea).table();
    if (v.rows == Rows::District) {
      describe(records, "cod_dpto+cod_prov+cod_dist", "dist", "desc_dist");
    } else if (v.rows == Rows::CareUnit) {
      describe(records, "cod_servsa", "tablaups", "desc_servs");
    } else if (v.rows == Rows::EthnicGroup) {
      // The rows of this variant are ethnic groups, so the key is codgen of tabetnia and not a
      // field of the records table.
      describe(areas.area("tabetnia").table(), "codgen", "etnias", "pertetnia");
    }
  }

  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override {
    return v_.rows == Rows::FamilyPlan ? kRiskRows[number].code : dbf::trim(counts.stored_code(number));
  }
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override {
    if (v_.rows == Rows::FamilyPlan) return std::string(kRiskRows[number].description);
    // lookup_ is set here: the one variant without it has returned above.
    const uint32_t found = lookup_->find_key(counts.stored_code(number));
    // A code that the catalog does not hold gets an empty description; row_code still shows the
    // code.
    if (found == xbase::RelationLookup::kNone) return {};
    const dbf::Table& table = session_.areas.area(catalog_).table();
    return dbf::to_utf8(dbf::trim(table.row(found).text(table.field(field_))), table.codepage());
  }
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override {
    std::copy(counts.begin(), counts.end(), row.counters.begin());
  }

 private:
  // The names are kept as views, so a caller must pass text that outlives this object, as the
  // literals in the constructor do.
  void describe(const dbf::Table& from, std::string_view key, std::string_view catalog, std::string_view field) {
    lookup_.emplace(from, key, session_.areas.area(catalog));
    catalog_ = catalog;
    field_ = field;
  }

  Session& session_;
  const Variant& v_;
  std::optional<xbase::RelationLookup> lookup_;  // a stored code's row of the catalog
  std::string_view catalog_, field_;             // the catalog and its description field
};

class Gene13Report final : public GeneralReportRun {
 public:
  Gene13Report(Session& session, std::string_view creporte)
      : GeneralReportRun(session, creporte), variant_(find_variant(creporte)) {}

  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  void open_catalogs(const Variant& v);
  void fill_columns(const Variant& v);
  void count(const Variant& v, WorkTable& trabajo);

  const Variant* variant_;  // null when the letter is no variant of the report
  std::vector<AgeGroup> groups_;  // the pass's groups, for row 7
};

// Each variant's catalog besides tabetnia and mstrpers.
std::string_view own_catalog(const Variant& v) {
  // An empty name means no catalog. open_catalogs and p_ReportesX both test for it, so that what
  // the one opens the other closes.
  switch (v.rows) {
    case Rows::District: return "dist";
    case Rows::EthnicGroup: return "etnias";
    case Rows::CareUnit: return "tablaups";
    case Rows::FamilyPlan: return {};
  }
  return {};
}

void Gene13Report::p_ReportesX(int cpresenta) {
  // variant_ may be null up to this point and is dereferenced only after begin_pass has agreed.
  if (!begin_pass(variant_, cpresenta)) return;

  const Variant& v = *variant_;
  xbase::WorkAreas& areas = session_.areas;
  SetFilterX(session_);
  open_catalogs(v);
  // Must come before fill_columns and the counter names, which are sized from groups_: five groups
  // give 12 counters, col01 to col12.
  groups_ = load_age_groups(session_, AgeGroupCaption::Abbreviation);
  fill_columns(v);
  std::vector<std::string> counters;
  for (size_t c = 1; c <= counter_count(groups_); ++c) counters.push_back(fmt::format("col{:02}", c));
  WorkTable trabajo({"codigo", "descrip"}, counters);
  count(v, trabajo);

  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  if (!own_catalog(v).empty()) areas.close(own_catalog(v));
  areas.select(kLadataArea);
  // The catalogs are closed by now; the sheet is made from trabajo and context_, and its headings
  // from groups_, which is a member for that reason.
  SendExcel(session_, context_, trabajo, *this);
}

void Gene13Report::open_catalogs(const Variant& v) {
  xbase::WorkAreas& areas = session_.areas;
  // Every area has to be open before a relate() below names it.
  if (!own_catalog(v).empty()) opendbf(session_, own_catalog(v));
  opendbf(session_, "mstrpers");
  if (v.rows == Rows::EthnicGroup) {
    open_period_ethnicity_catalog(session_);
  } else {
    opendbf(session_, "tabetnia");
  }
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("mstrpers"), relation_key(TermRow::Staff));
  ladata.relate(areas.area("tabetnia"), relation_key(TermRow::Ethnicity));
  if (v.rows == Rows::District) ladata.relate(areas.area("dist"), "cod_dpto+cod_prov+cod_dist");
  if (v.rows == Rows::CareUnit) ladata.relate(areas.area("tablaups"), "cod_servsa");
  // Second link of a chain: a record leads to tabetnia, and from there codgen leads to etnias.
  if (v.rows == Rows::EthnicGroup) areas.area("tabetnia").relate(areas.area("etnias"), "codgen");
  areas.select(kLadataArea);
}

void Gene13Report::fill_columns(const Variant& v) {
  context_.lcampos = {{"codigo", std::string(v.codigo.caption), v.codigo.width},
                      {"descrip", std::string(v.descrip.caption), v.descrip.width}};
  // Names and order must match the counters of the work table. Odd columns hold the first measure
  // and even ones the second: col01 and col02 are the totals, col03 and col04 the first group.
  for (size_t c = 1; c <= counter_count(groups_); ++c)
    context_.lcampos.push_back(
        {fmt::format("col{:02}", c), std::string(c % 2 == 1 ? v.first_measure : v.second_measure), 10});
}

void Gene13Report::count(const Variant& v, WorkTable& trabajo) {
  // The objects built here read the open tables and end with this function, before p_ReportesX
  // closes those tables.
  const RecordSelection selection(session_);
  const Gene13Rows source(session_, v);
  const UnitRows rows(session_, context_.cpresenta, selection, source);
  const size_t width = counter_count(groups_);
  if (v.rows == Rows::FamilyPlan) {
    // The two counters have no common base class, so each branch makes its own of_pass call. They
    // keep references to selection and groups_, which must stay unchanged during the pass.
    const FamilyPlanCounter counter(session_.areas.area(kLadataArea).table(), v, selection, groups_);
    rows.fill(trabajo, counts_.of_pass(session_, selection, counter, groups_, width, 0, kProgressOf));
  } else {
    const AttendedCounter counter(session_, v, selection, groups_);
    rows.fill(trabajo, counts_.of_pass(session_, selection, counter, groups_, width, counter.code_width(), kProgressOf));
  }
}

// Writes the headings of row 7, each merged over two columns. Code and description take columns 1
// and 2, so the totals sit in 3 and 4 and group i, counted from 1, starts at 2i + 3: group 1
// covers 5 and 6, group 4 covers 11 and 12.
void Gene13Report::ExcelHead_Adicionales() {
  workbook::Sheet& sheet = *context_.xlsheet;
  sheet.set_text(7, 3, "TOTAL");
  sheet.merge({7, 3, 7, 4});
  for (uint32_t i = 1; i <= groups_.size(); ++i) {
    sheet.set_text(7, 2 * i + 3, groups_[i - 1].description);
    sheet.merge({7, 2 * i + 3, 7, 2 * i + 4});
  }
}

}  // namespace

std::string_view r_gene13_rules() { return rule_tables::r_gene13; }

void r_gene13(Session& session, std::string_view creporte) { Gene13Report(session, creporte).run(); }

// Searches the variant table alone, so no session or catalog is needed to ask.
bool r_gene13_variant(std::string_view creporte) { return find_variant(creporte) != nullptr; }

}  // namespace vok::talvero
