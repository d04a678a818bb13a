/*
 * Runs three variants of one count through shared code, with a kVariants entry supplying the
 * titles, the catalog and the widths. ServiceCounter finds a record's row code in the place the
 * variant dictates and raises five counters on that row. Gene16Rows then looks the same stored
 * code up in the variant's catalog for its description. Both resolve tables by alias in their
 * constructors, so Gene16Report opens the catalogs before building them and closes the catalogs
 * after they are destroyed.
 */
#include "talvero/reports/general/r_gene16.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/record_terms.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/reports/general/general_report.h"
#include "talvero/reports/general/general_rows.h"
#include "talvero/reports/general/period_ethnicity.h"

namespace vok::talvero {
namespace {

// Tells where a record's row code comes from: a field of the record itself, the ethnicity helper,
// or the staff row the record points to.
enum class Rows { Financer, EthnicGroup, Profession };

struct Variant {
  std::string_view creporte;
  std::string_view titulo1;
  std::string_view titulo2;
  Rows rows;
  std::string_view descrip_caption;
  std::string_view continuing_caption;  // column F
  std::string_view catalog;             // the catalog that describes the row codes
  std::string_view description;         // its description field
  size_t codigo_width;                  // trabajo's codigo
};

// Entries stay in static storage, so the pointers and references that the report, the counter and
// the row source keep to them remain valid throughout a run.
constexpr Variant kVariants[] = {
    {"A", "ATENDIDOS Y ATENCIONES", "POR TIPO DE FINANCIADOR", Rows::Financer, "FINANCIADORES", "CONTINUADO",
     "financia", "desc_fina", 6},
    {"B", "ATENDIDOS Y ATENCIONES AL SERVICIO", "POR GRUPO ETNICO", Rows::EthnicGroup, "GRUPO ETNICO", "CONTINUADOR",
     "etnias", "pertetnia", 6},
    {"C", "NUMERO DE ATENDIDOS Y ATENCIONES", "POR TIPO DE PROFESIONAL", Rows::Profession, "GRUPO PROFESIONAL",
     "CONTINUADOR", "profesio", "desc_prof", 2},
};

// The match is exact: an empty argument or a lower-case "a" gives null.
const Variant* find_variant(std::string_view creporte) {
  for (const Variant& v : kVariants)
    if (v.creporte == creporte) return &v;
  return nullptr;
}

// The counters of a row, col01 to col05: attended, attentions, then the attentions of
// condition "N", "C" and "R".
constexpr size_t kCounts = 5;
// trabajo carries ten counters; the last five stay zero.
constexpr size_t kWorkCounters = 10;

// Counts one record on the row of its financer, ethnic group or professional group.
class ServiceCounter {
 public:
  // Fills just the members its variant reads; the optionals of the others stay empty, so each
  // later branch on v_.rows must match the branch taken here.
  ServiceCounter(Session& session, const Variant& v, const RecordSelection& selection)
      : v_(v), selection_(selection), screen_(ladata(session), "servicio", false) {
    const dbf::Table& records = ladata(session);
    if (v.rows == Rows::Financer) {
      code_ = records.field("cod_fina");
    } else if (v.rows == Rows::EthnicGroup) {
      ethnicity_.emplace(session);
    } else {
      // Each staff row's professional group, and the blank group of a plaza it lacks.
      xbase::WorkArea& mstrpers = session.areas.area("mstrpers");
      staff_.emplace(records, relation_key(TermRow::Staff), mstrpers);
      const dbf::Table& catalog = mstrpers.table();
      const dbf::Field cod_prof = catalog.field("cod_prof");
      // One place more than mstrpers has rows. The vector's index is the row number, so the loop
      // must not skip a row, or the codes after it would shift to the wrong staff member.
      cod_prof_.reserve(catalog.record_count() + 1);
      for (uint32_t r = 0; r < catalog.record_count(); ++r) cod_prof_.emplace_back(catalog.row(r).raw(cod_prof));
      // The blank group sits last, at index record_count(). It is there even when mstrpers has no
      // rows, so code_width() can take back() in that case too.
      cod_prof_.emplace_back(cod_prof.length, ' ');
    }
  }

  // The width of the stored row codes.
  size_t code_width() const {
    // Must equal the number of bytes row_code() returns for the same variant, since number_of is
    // given a pointer without a length.
    if (v_.rows == Rows::Financer) return code_.length;
    return v_.rows == Rows::EthnicGroup ? ethnicity_->width() : cod_prof_.back().size();
  }

  void count(size_t, EstablishmentCounts& into, const PassRecord& record, VisitNotes&) const {
    const dbf::Row& row = record.row;
    const char condition = screen_.takes(row);
    // A condition of zero means the screen leaves the record out. Both tests come before reach, so
    // a rejected record makes no row.
    if (condition == 0 || !selection_.validado(row, record.establishment)) return;
    int64_t* counts = into.reach(record.establishment, into.number_of(row_code(row).data()), row.recno());
    // "N" raises counters 0, 1 and 2, "R" raises 0, 1 and 4, and "C" raises 1 and 3 but not the
    // attended persons.
    if (condition == 'N' || condition == 'R') ++counts[0];
    ++counts[1];
    // One of the three is raised for each counted record, so the attentions in counts[1] equal the
    // sum of counts[2] to counts[4].
    ++counts[condition == 'N' ? 2 : condition == 'C' ? 3 : 4];
  }

 private:
  static const dbf::Table& ladata(Session& session) { return session.areas.area(kLadataArea).table(); }

  // The record's row code as stored, code_width() bytes.
  std::string_view row_code(const dbf::Row& row) const {
    if (v_.rows == Rows::Financer) return row.raw(code_);
    if (v_.rows == Rows::EthnicGroup) return ethnicity_->of(row);
    // A record whose staff member is not found goes to the blank group rather than being dropped.
    // With 40 rows in mstrpers the staff codes take indexes 0 to 39, and kNone leads to index 40.
    const uint32_t found = staff_->find(row);
    return cod_prof_[found == xbase::RelationLookup::kNone ? cod_prof_.size() - 1 : found];
  }

  const Variant& v_;
  const RecordSelection& selection_;
  const AttendanceScreen screen_;
  dbf::Field code_;                               // "A": cod_fina
  std::optional<EthnicGroupOfRecord> ethnicity_;  // "B"
  std::optional<xbase::RelationLookup> staff_;    // "C": the record's row of mstrpers
  std::vector<std::string> cod_prof_;             // "C": by mstrpers row, then the blank group
};

// The rows of a variant: the stored codes described by their catalog.
class Gene16Rows final : public RowSource {
 public:
  // Needs open_catalogs to have run. The key is named as the table holding the code knows it:
  // cod_fina in the records, codgen in tabetnia, cod_prof in mstrpers.
  Gene16Rows(Session& session, const Variant& v) : session_(session), v_(v) {
    xbase::WorkAreas& areas = session.areas;
    // The relation that reaches the catalog from the table holding the code.
    const dbf::Table& from = v.rows == Rows::Financer      ? areas.area(kLadataArea).table()
                             : v.rows == Rows::EthnicGroup ? areas.area("tabetnia").table()
                                                           : areas.area("mstrpers").table();
    const std::string_view key = v.rows == Rows::Financer      ? "cod_fina"
                                 : v.rows == Rows::EthnicGroup ? "codgen"
                                                               : "cod_prof";
    lookup_.emplace(from, key, areas.area(v.catalog));
  }

  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override {
    return dbf::trim(counts.stored_code(number));
  }
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override {
    // The code is searched as stored, untrimmed. One that the catalog lacks keeps its row and its
    // counts and gets an empty description.
    const uint32_t found = lookup_->find_key(counts.stored_code(number));
    if (found == xbase::RelationLookup::kNone) return {};
    const dbf::Table& table = session_.areas.area(v_.catalog).table();
    return dbf::to_utf8(dbf::trim(table.row(found).text(table.field(v_.description))), table.codepage());
  }
  // Five counts arrive for ten counters, so the copy stops after col05.
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override {
    std::copy(counts.begin(), counts.end(), row.counters.begin());
  }

 private:
  Session& session_;
  const Variant& v_;
  std::optional<xbase::RelationLookup> lookup_;  // a stored code's row of the catalog
};

// The variant's catalogs besides establec, related as its rows read them.
void open_catalogs(Session& session, const Variant& v) {
  xbase::WorkAreas& areas = session.areas;
  opendbf(session, "mstrpers");
  opendbf(session, v.catalog);
  // tabetnia gets opened on either branch, as the relation below and the closing loop in
  // p_ReportesX use it for all three variants. "B" opens it through the period's own helper
  // instead of opendbf.
  if (v.rows == Rows::EthnicGroup) {
    open_period_ethnicity_catalog(session);
  } else {
    opendbf(session, "tabetnia");
  }
  // Relations name areas that must already be open, so they follow the opening calls. The last
  // three add the step to the variant's own catalog, from the table that holds its code.
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("mstrpers"), relation_key(TermRow::Staff));
  ladata.relate(areas.area("tabetnia"), relation_key(TermRow::Ethnicity));
  if (v.rows == Rows::Financer) ladata.relate(areas.area("financia"), "cod_fina");
  if (v.rows == Rows::EthnicGroup) areas.area("tabetnia").relate(areas.area("etnias"), "codgen");
  if (v.rows == Rows::Profession) areas.area("mstrpers").relate(areas.area("profesio"), "cod_prof");
  areas.select(kLadataArea);
}

// The seven columns of the sheet.
std::vector<ColumnSpec> columns_of(const Variant& v) {
  // The order fixes the sheet's column numbers, which ExcelHead_Adicionales relies on for its
  // merged captions: col01 is column 3 and col05 is column 7.
  return {{"codigo", "Codigo", 6},           {"descrip", std::string(v.descrip_caption), 50},
          {"col01", "ATENDIDO", 10},         {"col02", "ATENCION", 10},
          {"col03", "NUEVO", 10},            {"col04", std::string(v.continuing_caption), 10},
          {"col05", "REINGRESO", 10}};
}

class Gene16Report final : public GeneralReportRun {
 public:
  Gene16Report(Session& session, std::string_view creporte)
      : GeneralReportRun(session, creporte), variant_(find_variant(creporte)) {}

  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  // Fills trabajo with the pass's rows.
  void count(const Variant& v, WorkTable& trabajo);

  const Variant* variant_;  // null when the letter is no variant of the report
};

void Gene16Report::p_ReportesX(int cpresenta) {
  // variant_ may be null here; the code below dereferences it and depends on begin_pass having
  // turned that case away.
  if (!begin_pass(variant_, cpresenta)) return;

  const Variant& v = *variant_;
  xbase::WorkAreas& areas = session_.areas;
  SetFilterX(session_);
  open_catalogs(session_, v);
  context_.lcampos = columns_of(v);
  std::vector<std::string> counters;
  // Builds the names col01 to col10. The sheet's columns stop at col05, so the other five exist in
  // trabajo alone.
  for (size_t c = 1; c <= kWorkCounters; ++c) counters.push_back(fmt::format("col{:02}", c));
  WorkTable trabajo({"codigo", "descrip"}, counters);
  count(v, trabajo);

  // By now count() has returned and its lookups into these tables are gone. SendExcel works from
  // trabajo and the context, after the record area is selected again.
  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  areas.close(v.catalog);
  areas.select(kLadataArea);
  SendExcel(session_, context_, trabajo, *this);
}

// Kept apart from p_ReportesX so that its locals, which refer to the open tables, end before the
// catalogs are closed. The selection is declared first and so outlives the rows and the counter
// that refer to it.
void Gene16Report::count(const Variant& v, WorkTable& trabajo) {
  const RecordSelection selection(session_);
  const Gene16Rows source(session_, v);
  const UnitRows rows(session_, context_.cpresenta, selection, source);
  const ServiceCounter counter(session_, v, selection);
  // Left empty because age plays no part in this count; the row width comes from kCounts instead
  // of the number of groups.
  const std::vector<AgeGroup> no_groups;
  // Two widths are passed on: code_width() is that of the stored key the counts are numbered by,
  // while codigo_width is that of trabajo's codigo.
  rows.fill(trabajo,
            counts_.of_pass(session_, selection, counter, no_groups, kCounts, counter.code_width(), kProgressOfDot),
            v.codigo_width);
}

// Sets group captions in row 7. "TOTAL" spans columns 3 and 4, attended and attentions, and
// "ACUDEN AL SERVICIO" spans 5 to 7, the split by condition. A change to columns_of must be
// carried over here.
void Gene16Report::ExcelHead_Adicionales() {
  workbook::Sheet& sheet = *context_.xlsheet;
  sheet.set_text(7, 3, "TOTAL");
  sheet.merge({7, 3, 7, 4});
  sheet.set_text(7, 5, "ACUDEN AL SERVICIO");
  sheet.merge({7, 5, 7, 7});
}

}  // namespace

void r_gene16(Session& session, std::string_view creporte) { Gene16Report(session, creporte).run(); }

// Uses the same lookup as the report's constructor, so this answer and the variant a run picks
// cannot differ.
bool r_gene16_variant(std::string_view creporte) { return find_variant(creporte) != nullptr; }

}  // namespace vok::talvero
