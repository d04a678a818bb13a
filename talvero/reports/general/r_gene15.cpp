/*
 * Adds up eight counters per establishment for the records of a pass and sends the rows to a
 * workbook, labelled by the category of the establishment's type. CategoryCounter keys a record by
 * the type character followed by its cod_estab and adds what the column rules yield. CategoryRows
 * takes the same key apart again to fill the text columns, so the two must agree on that layout.
 * Gene15Report opens the catalogs first, runs both over one RecordSelection, and closes the
 * catalogs once these objects are gone.
 */
#include "talvero/reports/general/r_gene15.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "rule_tables/r_gene15.h"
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

constexpr size_t kCounters = 8;

// Indexed from zero while the columns count from one: index 2, "NUEVO", heads col03. Reordering
// the captions without the rule targets would mislabel the counts.
constexpr std::array<std::string_view, kCounters> kCounterCaptions = {
    "ATENDIDO", "ATENCION", "NUEVO", "CONTINUADOR", "REINGRESO", "VISIT.DOM", "APP", "ANIMALES"};

// The category label of an establishment type; blank for any other type.
std::string_view category(char cod_testb) {
  switch (cod_testb) {
    case '1': return "HOSPITALES";
    case '2': return "CENTROS DE SALUD";
    case '3': return "PUESTOS DE SALUD";
    case '4': return "INSTITUTOS";
    default: return {};
  }
}

// Parsed at the first call and kept from then on. PassRules and numbered_targets both read this
// one plan, which is why a hit's target number can index columns_.
const RulePlan& column_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_gene15_name, rule_tables::r_gene15));
  return plan;
}

const dbf::Table& ladata(Session& session) { return session.areas.area(kLadataArea).table(); }

// Counts a record on the row of its establishment's type and its own cod_estab.
class CategoryCounter {
 public:
  CategoryCounter(Session& session, const RecordSelection& selection)
      : selection_(selection),
        rules_(ladata(session), column_rules()),
        columns_(numbered_targets(column_rules(), "col", kCounters)),
        cod_estab_(ladata(session).field("cod_estab")) {
    const dbf::Table& establec = session.areas.area("establec").table();
    const dbf::Field cod_testb = establec.field("cod_testb");
    // The type is read once per establishment here, so count() needs just the establishment number
    // to find it. The order of type_ must therefore stay that of the selection's numbering.
    for (uint32_t e = 0; e < selection.establishment_count(); ++e)
      type_.push_back(selection.establishment_row(e).raw(cod_testb)[0]);
  }

  // The row code: the type, then the establishment code as the record stores it.
  size_t code_width() const { return 1 + cod_estab_.length; }

  // The row is reached before the rules are asked, so a validated record that no rule takes still
  // leaves its establishment a row of zeros. One record may add to several columns, one for each
  // rule hit.
  void count(size_t worker, EstablishmentCounts& into, const PassRecord& record, VisitNotes&) const {
    const dbf::Row& row = record.row;
    if (!selection_.validado(row, record.establishment)) return;
    // A buffer per thread lets this const method build keys for several workers without sharing.
    // The type and cod_estab together must fit in its 64 bytes.
    thread_local std::array<char, 64> code;
    code[0] = type_[record.establishment];
    const std::string_view estab = row.raw(cod_estab_);
    // No terminator is written: number_of gets a bare pointer, and the key's length is the
    // code_width() handed to of_pass. Type "2" with a cod_estab of "00123" gives the six bytes
    // "200123".
    std::memcpy(code.data() + 1, estab.data(), estab.size());
    int64_t* counts = into.reach(record.establishment, into.number_of(code.data()), row.recno());
    for (const RuleHit& hit : rules_.hits(worker, row)) counts[columns_[hit.target]] += static_cast<int64_t>(hit.value);
  }

 private:
  const RecordSelection& selection_;
  const PassRules rules_;
  const std::vector<uint32_t> columns_;  // by target number
  const dbf::Field cod_estab_;
  std::vector<char> type_;  // cod_testb by establishment number; blank for the missing one
};

// The rows: category label, establishment code and name.
class CategoryRows final : public RowSource {
 public:
  explicit CategoryRows(Session& session)
      : establec_(session.areas.area("establec").table()),
        desc_estab_(establec_.field("desc_estab")),
        lookup_(ladata(session), "cod_estab", session.areas.area("establec")) {}

  // Trimmed on the right alone, because the first byte is the type. A blank type must keep its
  // place: " 00123" trimmed on both sides would become "00123" and read as type "0".
  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override {
    return dbf::trim_right(counts.stored_code(number));
  }
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override {
    return std::string(category(counts.stored_code(number)[0]));
  }
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override {
    std::copy(counts.begin(), counts.end(), row.counters.begin());
  }
  // The texts follow trabajo's order: codigo, descrip, codigo2, nombre. After the base call codigo
  // is replaced by the type alone, so "200123" gives "2" in codigo and "00123" in codigo2; a blank
  // type leaves codigo empty.
  void put_texts(WorkTable::Row& row, const EstablishmentCounts& counts, uint32_t number) const override {
    RowSource::put_texts(row, counts, number);
    const std::string_view code = counts.stored_code(number);
    const std::string_view estab = code.substr(1);
    row.texts[0] = std::string(dbf::trim_right(code.substr(0, 1)));
    row.texts[2] = std::string(dbf::trim(estab));
    // Looked up with the stored bytes, padding included; trimming serves display only. Without a
    // match the name is not set here.
    const uint32_t found = lookup_.find_key(estab);
    if (found != xbase::RelationLookup::kNone)
      row.texts[3] = dbf::to_utf8(dbf::trim(establec_.row(found).text(desc_estab_)), establec_.codepage());
  }

 private:
  const dbf::Table& establec_;
  const dbf::Field desc_estab_;
  const xbase::RelationLookup lookup_;  // an establishment code's row of establec
};

class Gene15Report final : public GeneralReportRun {
 public:
  using GeneralReportRun::GeneralReportRun;

  // cpresenta goes into the context before p_ReportesA runs, since UnitRows reads it from there.
  void p_ReportesX(int cpresenta) override {
    context_.ctitulo1 = "NUMERO DE ATENDIDOS Y ATENCIONES";
    context_.ctitulo2 = "POR ESTABLECIMIENTO SEGUN CATEGORIAS";
    context_.cpresenta = cpresenta;
    p_ReportesA();
  }

  void ExcelHead_Adicionales() override { attended_service_activity_captions(*context_.xlsheet, 11); }

 private:
  void p_ReportesA() {
    xbase::WorkAreas& areas = session_.areas;
    open_pass_catalogs(session_);

    // codigo is a field of trabajo but not listed here, so the type character gets no column of
    // its own in the sheet.
    context_.lcampos = {{"descrip", "CATEGORIA", 25}, {"codigo2", "Codigo", 9}, {"nombre", "ESTABLECIMIENTO", 50}};
    std::vector<std::string> counters;
    for (size_t c = 1; c <= kCounters; ++c) {
      counters.push_back(fmt::format("col{:02}", c));
      context_.lcampos.push_back({counters.back(), std::string(kCounterCaptions[c - 1]), 10});
    }
    WorkTable trabajo({"codigo", "descrip", "codigo2", "nombre"}, counters);
    {
      // The counter and the row source hold references into the open tables, so this block ends
      // their life before the areas are closed below. The selection comes first because the others
      // refer to it.
      const RecordSelection selection(session_);
      const CategoryCounter counter(session_, selection);
      const CategoryRows source(session_);
      const UnitRows rows(session_, context_.cpresenta, selection, source);
      rows.fill(trabajo,
                counts_.of_pass(session_, selection, counter, {}, kCounters, counter.code_width(), kProgressOf),
                counter.code_width());
    }
    for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
    areas.select(kLadataArea);
    SendExcel(session_, context_, trabajo, *this);
  }
};

}  // namespace

std::string_view r_gene15_rules() { return rule_tables::r_gene15; }

void r_gene15(Session& session, std::string_view creporte) { Gene15Report(session, creporte).run(); }

}  // namespace vok::talvero
