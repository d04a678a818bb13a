/*
 * Counts group activity sheets per place or per fixed row and sends the table to a workbook. The
 * letter given to r_app picks a Variant, which holds the titles, the captions and the rule tables
 * that sort a sheet into a row and a pair of columns. AppReport opens the catalogs,
 * ActivityCounter places the records of the pass, ActivityRows gives the counted rows their code
 * and description, and the filled WorkTable goes to SendExcel. Pair and row numbers tie rule
 * targets, counters and captions together, so their order must agree. A letter without a variant
 * ends before pass() runs.
 */
#include "talvero/reports/general/r_app.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "register/care_record.h"
#include "rule_tables/r_app_pairs_ab.h"
#include "rule_tables/r_app_pairs_c.h"
#include "rule_tables/r_app_rows_b.h"
#include "rule_tables/r_app_rows_d.h"
#include "rule_tables/r_app_rows_e.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/reports/general/general_report.h"
#include "talvero/reports/general/general_rows.h"
#include "talvero/reports/general/rule_counts.h"

namespace vok::talvero {
namespace {

// A fixed row: its code and label.
struct FixedRow {
  std::string_view code;
  std::string_view descrip;
};

// A row's position, not its code, is its number in the counts. The rule target "row12" is matched
// by code and becomes number 11 here, while the same code in kLifeStageRows is number 0.
constexpr FixedRow kTargetRows[] = {
    {"01", "ESN INMUNIZACIONES"},
    {"02", "ESN SALUD MENTAL Y CULTURA DE PAZ"},
    {"03", "ESN TUBERCULOSIS"},
    {"04", "ESN ALIMENTACIÓN Y NUTRICIÓN SALUDABLE"},
    {"05", "ESN SALUD SEXUAL Y REPRODUCTIVA-MATERNO PERINATAL"},
    {"06", "ESN SALUD SEXUAL Y REPRODUCTIVA-PLANIFICACIÓN FAMILIAR"},
    {"07", "ESN  PREVENCIÓN Y CONTROL DE DAÑOS NO TRANSMISIBLES"},
    {"08", "ESN PREVENCIÓN Y CONTROL DE ENFERMEDADES  METAXÉNICAS Y OTRAS TRANSMITIDAS POR VECTORES"},
    {"09", "ESN PREVENCIÓN Y CONTROL DE INFECCIONES DE TRANSMISIÓN SEXUAL Y VIH /SIDA"},
    {"10", "ESN ZOONOSIS"},
    {"11", "ESN SALUD BUCAL"},
    {"12", "ETAPA DE VIDA NIÑO"},
    {"13", "ETAPA DE VIDA ADOLESCENTE"},
    {"14", "ETAPA DE VIDA ADULTO"},
    {"15", "ETAPA DE VIDA ADULTO MAYOR"},
    {"16", "SALUD AMBIENTAL"},
    {"17", "PROMOCIÓN DE LA SALUD"},
    {"18", "OTROS"},
};
constexpr FixedRow kLifeStageRows[] = {{"12", "ETAPA DE VIDA NIÑO"},
                                       {"13", "ETAPA DE VIDA ADOLESCENTE"},
                                       {"14", "ETAPA DE VIDA ADULTO"},
                                       {"15", "ETAPA DE VIDA ADULTO MAYOR"},
                                       {"16", "OTROS"}};
// These codes repeat those of kLifeStageRows with other labels. row_targets compares codes alone,
// so it would accept the rules of one array for the other; each variant must name the array that
// belongs to its rules.
constexpr FixedRow kActivityRows[] = {{"12", "MONITOREO"},
                                      {"13", "SUPERVISION"},
                                      {"14", "EVALUACION"},
                                      {"15", "ASISTENCIA TECNICA"},
                                      {"16", "VISITA COMUNITARIA"}};

constexpr std::string_view kPlaces = "LUGARES DONDE SE REALIZAN LA ACTIVIDADES";
constexpr std::string_view kWhoCarriesOut = "QUIENES REALIZAN LAS ACTIVIDADES";
constexpr std::string_view kOthers = "OTRAS ACTIVIDADES";
constexpr std::string_view kPreventive = "ACTIVIDADES PREVENTIVO PROMOCIONALES";

// The position is the pair's number: pair p owns counters 2p and 2p + 1. The length is also the
// number of pairs the rules are compiled for, and a variant's counters must be twice that, here
// 10.
constexpr std::array<std::string_view, 5> kEducationPairs = {"SESION EDUCATIVA", "SESION DEMOSTRATIVA",
                                                             "CAPACITACION", "TALLERES", ""};
constexpr std::array<std::string_view, 7> kMeetingPairs = {"SENSIBILIZACION",    "ABOGACIA",      "COMUNICACION Y EDU.",
                                                           "PARTICIPACION COM.", "EN MUNICIPIOS", "EN II.EEs.",
                                                           "EN COMUNIDAD"};
// Not bound to any rule: variant D has no pair rules, so its sheets go to pair 0 and this is the
// caption over its two columns.
constexpr std::array<std::string_view, 1> kCampaignPair = {"CAMPAÑAS"};

// The row of `rows` of each target "rowNN" of `plan`, whose code is NN. Throws
// std::logic_error when a target names no row or a row has no rule.
std::vector<uint32_t> row_targets(const RulePlan& plan, std::span<const FixedRow> rows) {
  std::vector<uint32_t> numbers;
  // Marks the rows that some target names, so that the second loop can reject a fixed row that no
  // rule could ever fill.
  std::vector<bool> ruled(rows.size(), false);
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    uint32_t r = 0;
    while (r < rows.size() && "row" + std::string(rows[r].code) != name) ++r;
    if (r == rows.size()) throw std::logic_error(fmt::format("the rules count {}, which the report has no row for", name));
    // Pushed in target order, so numbers[t] belongs to target t; first_of relies on this.
    numbers.push_back(r);
    ruled[r] = true;
  }
  for (size_t r = 0; r < rows.size(); ++r)
    if (!ruled[r]) throw std::logic_error(fmt::format("no rule counts the row {}", rows[r].code));
  return numbers;
}

// A rule table of the report with what its targets stand for: pair or row numbers.
struct VariantRules {
  RulePlan plan;
  std::vector<uint32_t> numbers;  // by target
};

VariantRules pairs_of(std::string_view name, std::string_view text, size_t pairs) {
  RulePlan plan(RuleTable::parse(name, text));
  // The numbers are taken before the plan is moved into the result, because a moved-from plan can
  // no longer be asked for its targets.
  std::vector<uint32_t> numbers = numbered_targets(plan, "pair", pairs);
  return {std::move(plan), std::move(numbers)};
}

// Same steps as pairs_of, but targets are matched by code and not by number, so a table may start
// at code 12.
VariantRules rows_of(std::string_view name, std::string_view text, std::span<const FixedRow> rows) {
  RulePlan plan(RuleTable::parse(name, text));
  std::vector<uint32_t> numbers = row_targets(plan, rows);
  return {std::move(plan), std::move(numbers)};
}

// Each table compiled once per run of the program.
const VariantRules& education_pairs() {
  // A function-local static is built once, on the first call, even if threads race for it, so
  // these rules are parsed when a variant that uses them runs. If the parsing throws, nothing is
  // kept and the next call tries again.
  static const VariantRules rules =
      pairs_of(rule_tables::r_app_pairs_ab_name, rule_tables::r_app_pairs_ab, kEducationPairs.size());
  return rules;
}
const VariantRules& meeting_pairs() {
  static const VariantRules rules =
      pairs_of(rule_tables::r_app_pairs_c_name, rule_tables::r_app_pairs_c, kMeetingPairs.size());
  return rules;
}
const VariantRules& target_rows() {
  static const VariantRules rules = rows_of(rule_tables::r_app_rows_b_name, rule_tables::r_app_rows_b, kTargetRows);
  return rules;
}
const VariantRules& life_stage_rows() {
  static const VariantRules rules = rows_of(rule_tables::r_app_rows_d_name, rule_tables::r_app_rows_d, kLifeStageRows);
  return rules;
}
const VariantRules& activity_rows() {
  static const VariantRules rules = rows_of(rule_tables::r_app_rows_e_name, rule_tables::r_app_rows_e, kActivityRows);
  return rules;
}

using RulesOf = const VariantRules& (*)();

// One lettered sheet of the report. A null row_rules decides more than the rows: it also makes
// pass() open tabvar, takes row numbers from stored place codes and sets the width of those codes.
struct Variant {
  std::string_view creporte;
  std::string_view titulo1, titulo2;
  std::string_view descrip_caption;
  RulesOf pair_rules;                        // null: one count (and participants) per row
  bool needs_pair;                           // a sheet of no pair is not counted
  std::span<const std::string_view> pairs;   // row 7 captions, one per pair of columns
  RulesOf row_rules;                         // null: a row per place (fichafam)
  // Empty when row_rules is null, otherwise the same array that row_rules was compiled against,
  // since its numbers index it.
  std::span<const FixedRow> rows;
  // Length of a row's counts: two per pair, or 1 for a count without participants.
  size_t counters;
  std::string_view last_caption;             // the caption of the last counter column
};

constexpr Variant kVariants[] = {
    {"A", kPreventive, "SEGÚN LUGAR DONDE SE REALIZAN", kPlaces, education_pairs, false, kEducationPairs, nullptr, {},
     10, "PARTICIPANTES"},
    {"B", kPreventive, "DE ACUERDO A QUIEN VA DIRIGIDO", kWhoCarriesOut, education_pairs, false, kEducationPairs,
     target_rows, kTargetRows, 10, "PARTICPANTES"},
    {"C", kOthers, "REUNIONES", kPlaces, meeting_pairs, true, kMeetingPairs, nullptr, {}, 14, "PARTICIPANTES"},
    {"D", kOthers, "CAMPAÑAS DE SALUD", kWhoCarriesOut, nullptr, false, kCampaignPair, life_stage_rows, kLifeStageRows,
     2, "PARTICIPANTES"},
    {"E", kOthers, "OTRAS ACTIVIDADES", "ACTIVIDADES", nullptr, false, {}, activity_rows, kActivityRows, 1, "Nro"},
};

// The match is exact and case-sensitive. The result points into the static table, so it stays
// valid as long as the program runs.
const Variant* find_variant(std::string_view creporte) {
  for (const Variant& v : kVariants)
    if (v.creporte == creporte) return &v;
  return nullptr;
}

const dbf::Table& ladata(Session& session) { return session.areas.area(kLadataArea).table(); }

constexpr std::array<std::string_view, 1> kActivitySheet = {"APP"};

// Counts an activity sheet on its row: a pair's "Nro" and participants, or the row's own.
class ActivityCounter {
 public:
  // An optional left empty means that the variant does not sort by that table: count() then takes
  // pair 0, or finds the row from the place. v and selection are kept by reference and must
  // outlive the counter.
  ActivityCounter(Session& session, const Variant& v, const RecordSelection& selection)
      : v_(v), selection_(selection), fichafam_(ladata(session).field("fichafam")),
        labconf1_(ladata(session).field("labconf1")) {
    if (v.pair_rules != nullptr) pairs_.emplace(ladata(session), v.pair_rules().plan);
    if (v.row_rules != nullptr) rows_.emplace(ladata(session), v.row_rules().plan);
  }

  // Stored codes: the place, as wide as fichafam; or the fixed rows, numbered.
  size_t code_width() const { return v_.row_rules == nullptr ? fichafam_.length : 0; }

  // Finds the row and the pair first and asks validado only for sheets that have a place in the
  // report. For "A", a sheet of pair 2 with 25 participants adds 1 to counts[4] and 25 to
  // counts[5], which are sheet columns 6 and 7 under CAPACITACION.
  void count(size_t worker, EstablishmentCounts& into, const PassRecord& record, VisitNotes&) const {
    const dbf::Row& row = record.row;
    if (!activity_sheet(row.text(fichafam_), kActivitySheet)) return;
    // Without row rules the 0 merely passes the kNone test; the real row number comes from the
    // place further down.
    const uint32_t fixed_row = rows_ ? first_of(*rows_, v_.row_rules(), worker, row) : 0;
    if (fixed_row == kNone) return;
    const uint32_t pair = pairs_ ? first_of(*pairs_, v_.pair_rules(), worker, row) : 0;
    if (pair == kNone && v_.needs_pair) return;
    if (!selection_.validado(row, record.establishment)) return;
    // number_of gets a bare pointer and no length, so the bytes must be as wide as the
    // code_width() that pass() hands to of_pass. This is why the raw field is given.
    const uint32_t number = rows_ ? fixed_row : into.number_of(row.raw(fichafam_).data());
    int64_t* counts = into.reach(record.establishment, number, row.recno());
    // Variants "A" and "B" can arrive here without a pair: the sheet has reached its row but
    // raises no counter.
    if (pair == kNone) return;
    counts[2 * pair] += 1;
    // Variant "E" has one counter per row, so counts[1] would lie outside its row.
    if (v_.counters > 1) counts[2 * pair + 1] += reg::lab_whole_number(row.raw(labconf1_));
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // What the first rule that holds for the record stands for; kNone when none holds.
  static uint32_t first_of(const PassRules& rules, const VariantRules& table, size_t worker, const dbf::Row& row) {
    // Hits after the first are ignored, so a sheet lands in one row and one pair even when several
    // rules hold.
    const std::vector<RuleHit>& hits = rules.hits(worker, row);
    return hits.empty() ? kNone : table.numbers[hits.front().target];
  }

  const Variant& v_;
  const RecordSelection& selection_;
  const dbf::Field fichafam_, labconf1_;
  std::optional<PassRules> pairs_, rows_;
};

// The rows: a place described by tabvar, or a fixed row.
class ActivityRows final : public RowSource {
 public:
  // tabvar must already be open for a variant by place. For fixed rows it is not opened and
  // places_ stays empty, which is how the other methods tell the two kinds apart.
  ActivityRows(Session& session, const Variant& v) : v_(v) {
    if (v.row_rules != nullptr) return;
    xbase::WorkArea& tabvar = session.areas.area("tabvar");
    tabvar_ = &tabvar.table();
    tabdesc_ = tabvar_->field("tabdesc");
    places_.emplace(ladata(session), "fichafam", tabvar);
  }

  // `number` is what count() passed to reach(): an index into the fixed rows, or the number that
  // number_of gave to a stored place code.
  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override {
    return places_ ? dbf::trim_right(counts.stored_code(number)) : v_.rows[number].code;
  }
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override {
    if (!places_) return std::string(v_.rows[number].descrip);
    const uint32_t found = places_->find_key(counts.stored_code(number));
    // A place that tabvar does not hold gets an empty description; row_code still returns its
    // code.
    if (found == xbase::RelationLookup::kNone) return {};
    return dbf::to_utf8(dbf::trim(tabvar_->row(found).text(tabdesc_)), tabvar_->codepage());
  }
  // pass() gives the same v.counters to the work table and to of_pass, so the copy fits the row
  // exactly.
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override {
    std::copy(counts.begin(), counts.end(), row.counters.begin());
  }

 private:
  const Variant& v_;
  const dbf::Table* tabvar_ = nullptr;
  dbf::Field tabdesc_;
  std::optional<xbase::RelationLookup> places_;  // a place's row of tabvar
};

class AppReport final : public GeneralReportRun {
 public:
  AppReport(Session& session, std::string_view creporte)
      : GeneralReportRun(session, creporte), variant_(find_variant(creporte)) {}

  void p_ReportesX(int cpresenta) override {
    if (variant_ == nullptr) return;
    context_.ctitulo1 = std::string(variant_->titulo1);
    context_.ctitulo2 = std::string(variant_->titulo2);
    context_.cpresenta = cpresenta;
    pass(*variant_);
  }

  // Writes the pair captions in row 7, each merged over its two columns. Column 1 is the
  // description, so pair p starts at 2p + 2: pair 0 covers columns 2 and 3, pair 6 covers 14 and
  // 15. It relies on p_ReportesX having found a variant.
  void ExcelHead_Adicionales() override {
    workbook::Sheet& sheet = *context_.xlsheet;
    for (uint32_t p = 0; p < variant_->pairs.size(); ++p) {
      // An empty caption leaves its two cells unwritten and unmerged.
      if (variant_->pairs[p].empty()) continue;
      sheet.set_text(7, 2 * p + 2, std::string(variant_->pairs[p]));
      sheet.merge({7, 2 * p + 2, 7, 2 * p + 3});
    }
  }

 private:
  // The catalogs have to be open before the selection, the counter and the rows are built, because
  // their constructors look up tables and fields.
  void pass(const Variant& v) {
    xbase::WorkAreas& areas = session_.areas;
    open_pass_catalogs(session_);
    if (v.row_rules == nullptr) {
      opendbf(session_, "tabvar");
      areas.area(kLadataArea).relate(areas.area("tabvar"), "fichafam");
    }
    areas.select(kLadataArea);

    // The work table also has "codigo", but it is not listed here, so the sheet begins with the
    // description. ExcelHead_Adicionales counts its columns from that.
    context_.lcampos = {{"descrip", std::string(v.descrip_caption), 50}};
    std::vector<std::string> counters;
    for (size_t c = 1; c <= v.counters; ++c) {
      counters.push_back(fmt::format("col{:02}", c));
      // Odd columns count sheets and even ones participants, except that the last column takes the
      // variant's own caption. With the single counter of "E", c = 1 is already the last.
      const std::string_view caption = c == v.counters ? v.last_caption : c % 2 == 1 ? "Nro" : "PARTICIPANTES";
      context_.lcampos.push_back({counters.back(), std::string(caption), 10});
    }
    WorkTable trabajo({"codigo", "descrip"}, counters);
    {
      // The objects of this block read the open tables, so the block must end before the catalogs
      // are closed.
      const RecordSelection selection(session_);
      const ActivityCounter counter(session_, v, selection);
      const ActivityRows source(session_, v);
      const UnitRows rows(session_, context_.cpresenta, selection, source);
      // code_width() is 0 for fixed rows although their codes have two characters, hence the
      // minimum of 2 below.
      rows.fill(trabajo, counts_.of_pass(session_, selection, counter, {}, v.counters, counter.code_width(), kProgressOf),
                std::max<size_t>(counter.code_width(), 2));
    }
    if (v.row_rules == nullptr) areas.close("tabvar");
    close_pass_catalogs(session_);
    SendExcel(session_, context_, trabajo, *this);
  }

  const Variant* variant_;  // null when the letter is no variant of the report
};

}  // namespace

std::string_view r_app_pairs_ab_rules() { return rule_tables::r_app_pairs_ab; }
std::string_view r_app_pairs_c_rules() { return rule_tables::r_app_pairs_c; }
std::string_view r_app_rows_b_rules() { return rule_tables::r_app_rows_b; }
std::string_view r_app_rows_d_rules() { return rule_tables::r_app_rows_d; }
std::string_view r_app_rows_e_rules() { return rule_tables::r_app_rows_e; }

void r_app(Session& session, std::string_view creporte) { AppReport(session, creporte).run(); }

// Looks in the variant table alone, so it can be asked without a session and before any rules are
// parsed.
bool r_app_variant(std::string_view creporte) { return find_variant(creporte) != nullptr; }

}  // namespace vok::talvero
