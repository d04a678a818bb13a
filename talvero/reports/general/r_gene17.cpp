#include "talvero/reports/general/r_gene17.h"

#include <fmt/format.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rule_tables/r_gene17_a.h"
#include "rule_tables/r_gene17_b.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/reports/general/general_report.h"
#include "talvero/reports/general/general_rows.h"
#include "talvero/reports/general/rule_counts.h"

namespace vok::talvero {
namespace {

// A row of a variant: the code it keys and ranks by among equal totals, the code it shows
// in codigo, and its label.
struct VisitRow {
  std::string_view key;
  std::string_view codigo;
  std::string_view descrip;
};

// Both rows of "A" carry the code 99344; their keys keep them in the order they are made.
constexpr VisitRow kVisitRows[] = {{"1", "99344", "PRIMERA VISITA"}, {"2", "99344", "TOTAL VISITAS"}};
constexpr VisitRow kReferralRows[] = {{"U328", "U328", "DERIVADO"},
                                      {"U329", "U329", "TRANSFERIDO"},
                                      {"TC", "TC", "TRANSFERENCIA CONFIRMADA"},
                                      {"RF", "RF", "REFERENCIA"},
                                      {"CR", "CR", "CONTRAREFERENCIA"}};

// A rule table with the row of each of its targets "rowN".
struct VariantRules {
  RulePlan plan;
  std::vector<uint32_t> rows;  // by target
};

VariantRules rules_of(std::string_view name, std::string_view text, size_t rows) {
  RulePlan plan(RuleTable::parse(name, text));
  std::vector<uint32_t> numbers = numbered_targets(plan, "row", rows);
  return {std::move(plan), std::move(numbers)};
}

// Each table compiled once per run of the program.
const VariantRules& visit_rules() {
  static const VariantRules rules = rules_of(rule_tables::r_gene17_a_name, rule_tables::r_gene17_a, std::size(kVisitRows));
  return rules;
}
const VariantRules& referral_rules() {
  static const VariantRules rules =
      rules_of(rule_tables::r_gene17_b_name, rule_tables::r_gene17_b, std::size(kReferralRows));
  return rules;
}

struct Variant {
  std::string_view creporte;
  std::string_view titulo1, titulo2;
  const VariantRules& (*rules)();
  std::span<const VisitRow> rows;
  RankedTotals totals;
  std::string_view of;  // the progress text's words between its counts
};

constexpr Variant kVariants[] = {
    {"A", "", "VISITA FAMILIAR INTEGRAL", visit_rules, kVisitRows, RankedTotals::Omitted, kProgressOfDot},
    {"B", "", "REFERENCIA Y CONTRAREFERENCIA", referral_rules, kReferralRows, RankedTotals::Listed, kProgressOf},
};

const Variant* find_variant(std::string_view creporte) {
  for (const Variant& v : kVariants)
    if (v.creporte == creporte) return &v;
  return nullptr;
}

// Counts each record that a row's rule takes and f_Validado passes in the column of its age
// group, on every row whose rule holds.
class VisitCounter {
 public:
  VisitCounter(const dbf::Table& records, const Variant& v, const RecordSelection& selection,
               const std::vector<AgeGroup>& groups)
      : v_(v), rules_(records, v.rules().plan), selection_(selection), groups_(groups), edad_(records.field("edad")) {}

  void count(size_t worker, EstablishmentCounts& into, const PassRecord& record, VisitNotes&) const {
    const dbf::Row& row = record.row;
    const std::vector<RuleHit>& hits = rules_.hits(worker, row);
    if (hits.empty() || !selection_.validado(row, record.establishment)) return;
    // The entity's rows are all made by its first counted record, before its age is looked at.
    for (uint32_t r = 0; r < v_.rows.size(); ++r) into.reach(record.establishment, r, row.recno());
    const uint32_t group = group_of(groups_, row.integer(edad_));
    if (group == kNoGroup) return;
    for (const RuleHit& hit : hits)
      into.reach(record.establishment, v_.rules().rows[hit.target], row.recno())[group] += 1;
  }

 private:
  const Variant& v_;
  const PassRules rules_;
  const RecordSelection& selection_;
  const std::vector<AgeGroup>& groups_;
  const dbf::Field edad_;
};

class VisitRows final : public RowSource {
 public:
  explicit VisitRows(const Variant& v) : v_(v) {}

  std::string_view row_code(const EstablishmentCounts&, uint32_t number) const override { return v_.rows[number].key; }
  std::string description(const EstablishmentCounts&, uint32_t number) const override {
    return std::string(v_.rows[number].descrip);
  }
  void put_texts(WorkTable::Row& row, const EstablishmentCounts&, uint32_t number) const override {
    row.texts[0] = std::string(v_.rows[number].codigo);
    row.texts[1] = std::string(v_.rows[number].descrip);
  }
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override { put_with_total(row, counts); }

 private:
  const Variant& v_;
};

class Gene17Report final : public GeneralReportRun {
 public:
  Gene17Report(Session& session, std::string_view creporte)
      : GeneralReportRun(session, creporte), variant_(find_variant(creporte)) {}

  void p_ReportesX(int cpresenta) override {
    if (begin_pass(variant_, cpresenta)) pass(*variant_);
  }

  // Row 7 holds no captions.
  void ExcelHead_Adicionales() override {}

 private:
  void pass(const Variant& v) {
    xbase::WorkAreas& areas = session_.areas;
    open_pass_catalogs(session_);
    // Every group of the chosen set gets its column, however many the set holds.
    const std::vector<AgeGroup> groups = load_age_groups(session_, AgeGroupCaption::Abbreviation);
    context_.lcampos = {{"descrip", "DESCRIPCIÓN", 30}, {"col01", "TOTAL", 10}};
    std::vector<std::string> counters = {"col01"};
    for (size_t g = 0; g < groups.size(); ++g) {
      counters.push_back(fmt::format("col{:02}", g + 2));
      context_.lcampos.push_back({counters.back(), groups[g].description, 10});
    }
    WorkTable trabajo({"codigo", "descrip"}, counters);
    {
      const RecordSelection selection(session_);
      const VisitCounter counter(areas.area(kLadataArea).table(), v, selection, groups);
      const VisitRows source(v);
      const UnitRows rows(session_, context_.cpresenta, selection, source);
      rows.fill_ranked(trabajo, counts_.of_pass(session_, selection, counter, groups, groups.size(), 0, v.of),
                       RowTriplets::None, v.totals);
    }
    close_pass_catalogs(session_);
    SendExcel(session_, context_, trabajo, *this);
  }

  const Variant* variant_;  // null when the letter is no variant of the report
};

}  // namespace

std::string_view r_gene17_a_rules() { return rule_tables::r_gene17_a; }
std::string_view r_gene17_b_rules() { return rule_tables::r_gene17_b; }

void r_gene17(Session& session, std::string_view creporte) { Gene17Report(session, creporte).run(); }

bool r_gene17_variant(std::string_view creporte) { return find_variant(creporte) != nullptr; }

}  // namespace vok::talvero
