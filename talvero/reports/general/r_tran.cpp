/*
 * Counts diagnosis records per disease row, where a rule table maps the record's code to the row.
 * Opening the catalogs resolves the record fields, sets up one code cache per thread and adds the
 * disease rows with their texts from transm. The record pass then calls row_of() from several
 * threads, each touching its own cache only. ElDanoPos gives the same mapping for a single code.
 */
#include "talvero/reports/general/r_tran.h"

#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "rule_tables/r_tran.h"
#include "talvero/framework/opener.h"
#include "talvero/records/code_rules.h"
#include "talvero/reports/general/diagnosis_report.h"

namespace vok::talvero {
namespace {

// The rules compiled once per run; a target "danoNN" names the disease row NN.
const CodeRules& disease_rules() {
  static const CodeRules rules(RuleTable::parse(rule_tables::r_tran_name, rule_tables::r_tran));
  return rules;
}

// Cuts the four letters "dano" off the target's name, so "dano07" gives "07". The view points into
// the static rules and stays valid.
std::string_view disease_row(uint32_t target) { return std::string_view(disease_rules().target(target)).substr(4); }

class TranReport final : public DiagnosisReport {
 public:
  explicit TranReport(Session& session) : DiagnosisReport(session, {}, RowTriplets::BySex) {}

  uint32_t row_of(size_t worker, const dbf::Row& row) const override {
    if (row.integer(edad_) < 0) return kNoRow;
    const char sexo = row.raw(sexo_)[0];
    if (sexo != 'M' && sexo != 'F') return kNoRow;
    // The row depends on the code alone: each thread maps each distinct code once.
    Worker& w = workers_[worker];
    const char* code = row.raw(codigo_).data();
    uint32_t seen = w.codes.find(code);
    if (seen == xbase::FixedKeyIndex::kNone) {
      // rows grows in step with codes, so the number add() gives is the index of the entry pushed
      // here. A code without a disease is stored too, as kNoRow, and is not put through the rules
      // again.
      seen = w.codes.add(code);
      const std::optional<uint32_t> target = disease_rules().first_target(row.raw(codigo_));
      w.rows.push_back(target ? *target : kNoRow);
    }
    return w.rows[seen];
  }

 private:
  // The alignment keeps two threads' caches off a shared cache line.
  struct alignas(128) Worker {
    explicit Worker(size_t code_width) : codes(code_width) {}
    xbase::FixedKeyIndex codes;  // the codes met
    std::vector<uint32_t> rows;  // by code number: its disease row, or kNoRow
  };

  const Titles* titles() const override { return &kTitles; }

  void open_catalogs() override {
    const dbf::Table& records = session_.areas.area(kLadataArea).table();
    edad_ = records.field("edad");
    sexo_ = records.field("sexo");
    codigo_ = records.field("codigo");
    workers_.clear();
    // The caches are keyed by the full width of codigo, so they can be built only once that field
    // is known.
    for (size_t w = 0; w < xbase::worker_count(); ++w) workers_.emplace_back(codigo_.length);

    opendbf(session_, "transm");
    const dbf::Table& transm = session_.areas.area("transm").table();
    const dbf::Field codigo = transm.field("codigo"), descrip = transm.field("descrip");
    clear_rows();
    // Rows are added in target order because row_of() returns the target number as the row number;
    // skipping or reordering one would count records under another disease.
    for (uint32_t t = 0; t < disease_rules().target_count(); ++t) {
      std::string text;
      // The first undeleted match with a text wins. A disease that transm doesn't describe still
      // gets its row, with an empty text.
      for (uint32_t r = 0; r < transm.record_count() && text.empty(); ++r) {
        const dbf::Row row = transm.row(r);
        if (!row.deleted() && dbf::trim(row.raw(codigo)) == disease_row(t)) text = catalog_text(transm, row, descrip);
      }
      add_row(disease_row(t), std::move(text));
    }
  }
  void close_catalogs() override { session_.areas.close("transm"); }

  static constexpr Titles kTitles = {"ENFERMEDADES TRANSMISIBLES SUJETAS A VIGILANCIA", "SEGÚN GRUPO ETAREO Y SEXO",
                                     "MORBILIDAD"};
  dbf::Field edad_, sexo_, codigo_;
  mutable std::vector<Worker> workers_;  // by worker; each used by its own thread only
};

}  // namespace

std::string_view r_tran_rules() { return rule_tables::r_tran; }

std::string ElDanoPos(std::string_view codigo) {
  const std::optional<uint32_t> target = disease_rules().first_target(codigo);
  return target ? std::string(disease_row(*target)) : "00";
}

void r_tran(Session& session) { TranReport(session).run(); }

}  // namespace vok::talvero
