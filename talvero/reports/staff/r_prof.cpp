/*
 * Counts attended persons, attentions and activities per staff member and writes them as a list
 * sheet. p_ReportesX() sets the filter, opens and relates the catalogs, and runs a counting pass
 * in which StaffCounter turns each accepted record into a staff code and adds its rule hits to
 * that code's counters. StaffRows later splits the stored code again to find the names for the
 * work table, which SendExcel() prints. Counter and row source must agree on the code's layout, so
 * both take it from staff_code().
 */
#include "talvero/reports/staff/r_prof.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "rule_tables/r_prof.h"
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

namespace vok::talvero {
namespace {

constexpr size_t kCounters = 10;  // col01 to col10
// Counted in bytes of the table's code page, before conversion to UTF-8.
constexpr size_t kDescripWidth = 25;

struct Column {
  std::string_view field, caption;
  double width;
};
// Three text columns come first, so counter c is kColumns[3 + c]; the counter lookup and the work
// table both rely on that offset.
constexpr Column kColumns[] = {
    {"descrip", "PROFESIÓN", 25}, {"plaza", "Cod.P.Salud", 11}, {"nombre", "NOMBRE", 50},
    {"col01", "ATEND", 10},       {"col02", "ATENC", 10},       {"col03", "NUEVO", 10},
    {"col04", "CONTI", 10},       {"col05", "REING", 10},       {"col06", "REL.ATEN", 10},
    {"col07", "VISITA-D", 10},    {"col08", "APP", 10},         {"col09", "OTROS", 10},
    {"col10", "ANIMALES", 10},
};

// The plan of the report's rules, compiled once per run.
const RulePlan& staff_productivity_rules() {
  static const RulePlan plan(RuleTable::parse(rule_tables::r_prof_name, rule_tables::r_prof));
  return plan;
}

// A staff row's code as counted: the profession of mstrpers, then the record's plaza.
struct StaffCode {
  size_t profession_width, plaza_width;
  size_t width() const { return profession_width + plaza_width; }
  std::string_view profession(std::string_view code) const { return code.substr(0, profession_width); }
  std::string_view plaza(std::string_view code) const { return code.substr(profession_width, plaza_width); }
};

// The widths come from the table structures, so mstrpers and ladata must be open before a counter
// or row source is built.
StaffCode staff_code(Session& session) {
  return {session.areas.area("mstrpers").table().field("cod_prof").length,
          session.areas.area(kLadataArea).table().field("plaza").length};
}

// Counts each record that FilterCad passes on its staff row, by the rules.
class StaffCounter {
 public:
  StaffCounter(Session& session, const RecordSelection& selection)
      : selection_(selection),
        code_(staff_code(session)),
        plaza_(session.areas.area(kLadataArea).table().field("plaza")),
        staff_(session.areas.area(kLadataArea).table(), relation_key(TermRow::Staff), session.areas.area("mstrpers")) {
    // Each master row's profession, and a blank one for a staff code the master lacks.
    const dbf::Table& mstrpers = session.areas.area("mstrpers").table();
    const dbf::Field cod_prof = mstrpers.field("cod_prof");
    // Every row is added, without a test for deletion, so that the index here equals the row
    // number that staff_.find() returns.
    for (uint32_t r = 0; r < mstrpers.record_count(); ++r)
      profession_.push_back(std::string(mstrpers.row(r).raw(cod_prof)));
    profession_.push_back(std::string(code_.profession_width, ' '));

    const RulePlan& plan = staff_productivity_rules();
    for (uint32_t t = 0; t < plan.target_count(); ++t) {
      const std::string& name = plan.target(t);
      // Turns a rule target's name into a counter index: "col04" matches kColumns[6], which gives
      // c = 3. A name outside col01 to col10 stops the report instead of being counted in a wrong
      // column.
      size_t c = 0;
      while (c < kCounters && name != kColumns[3 + c].field) ++c;
      if (c == kCounters) throw std::logic_error(fmt::format("the rules of 40a count an unknown {}", name));
      column_of_.push_back(c);
    }
    const dbf::Table& records = session.areas.area(kLadataArea).table();
    // One worker per possible thread, all made before the scan, because count() indexes this
    // vector from several threads and must never grow it.
    for (size_t w = 0; w < xbase::worker_count(); ++w) workers_.emplace_back(records, plan, code_.width());
  }

  // Runs on several threads at once. The lookups and tables of the class are only read here;
  // whatever changes is in the thread's own Worker, which is mutable because this method is const,
  // or in the counts passed in.
  void count(size_t worker, EstablishmentCounts& into, const PassRecord& record, VisitNotes&) const {
    const dbf::Row& row = record.row;
    // A rejected record leaves before its code is built, so it does not create a staff row either.
    if (!selection_.validado(row, record.establishment)) return;
    Worker& w = workers_[worker];
    const uint32_t master = staff_.find(row);
    // A staff code missing from the master takes the last entry, the blank profession, and so
    // still gets a row under its plaza.
    const std::string& profession = profession_[master == xbase::RelationLookup::kNone ? profession_.size() - 1 : master];
    // Each part is replaced by text of its own width, so the code keeps its full length.
    // number_of() receives only a pointer, with no length to tell it otherwise.
    w.code.replace(0, code_.profession_width, profession);
    w.code.replace(code_.profession_width, code_.plaza_width, row.raw(plaza_));
    // Done before the rules are evaluated, so that a record without any hit still gives its staff
    // member a row.
    int64_t* counts = into.reach(record.establishment, into.number_of(w.code.data()), row.recno());
    w.items.load(row);
    // evaluate() appends, so hits left from the record before would be counted again.
    w.hits.clear();
    w.evaluator.evaluate(w.items, w.hits);
    for (const RuleHit& hit : w.hits) {
      int64_t& total = counts[column_of_[hit.target]];
      // Hits apply in order, and a set_zero hit drops what the counter held so far: from 5, the
      // hits +1, set_zero, +2 leave 2.
      total = hit.set_zero ? 0 : total + static_cast<int64_t>(hit.value);
    }
  }

  size_t code_width() const { return code_.width(); }

 private:
  // One thread's reading of the records.
  struct alignas(128) Worker {
    // The code starts at full width because count() overwrites it in place. The alignment above
    // keeps the workers of different threads off each other's cache lines.
    Worker(const dbf::Table& records, const RulePlan& plan, size_t code_width)
        : items(records), evaluator(plan), code(code_width, ' ') {}
    RecordItems items;
    RuleEvaluator evaluator;
    std::vector<RuleHit> hits;
    std::string code;  // the staff row's code being built
  };

  const RecordSelection& selection_;
  const StaffCode code_;
  const dbf::Field plaza_;
  const xbase::RelationLookup staff_;     // the record's row of mstrpers
  std::vector<std::string> profession_;   // by mstrpers row, the blank one last
  std::vector<size_t> column_of_;         // by rule target: the counter
  mutable std::vector<Worker> workers_;   // by worker; each used by its own thread only
};

// The staff rows: profession and staff code, named from profesio and mstrpers.
class StaffRows final : public RowSource {
 public:
  explicit StaffRows(Session& session)
      : session_(session),
        code_(staff_code(session)),
        professions_(session.areas.area("mstrpers").table(), "cod_prof", session.areas.area("profesio")),
        staff_(session.areas.area(kLadataArea).table(), relation_key(TermRow::Staff), session.areas.area("mstrpers")) {}

  // Only trailing blanks go: the leading blanks of an empty profession must stay, or the plaza
  // would move into its place.
  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override {
    return dbf::trim_right(counts.stored_code(number));
  }
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override {
    return name_of("profesio", "desc_prof", professions_.find_key(code_.profession(counts.stored_code(number))),
                   kDescripWidth);
  }
  // The order of the texts must match the text fields p_ReportesX() gives the work table: codigo,
  // descrip, plaza, nombre.
  void put_texts(WorkTable::Row& row, const EstablishmentCounts& counts, uint32_t number) const override {
    const std::string_view code = counts.stored_code(number);
    row.texts[0] = std::string(dbf::trim(code_.profession(code)));
    row.texts[1] = description(counts, number);
    row.texts[2] = std::string(dbf::trim(code_.plaza(code)));
    // The name is not cut: npos as width takes the whole field.
    row.texts[3] = name_of("mstrpers", "nombre", staff_.find_key(code_.plaza(code)), std::string_view::npos);
  }
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override {
    std::copy(counts.begin(), counts.end(), row.counters.begin());
  }

 private:
  // Field `field` of row `found` of `catalog`, cut to `width` bytes, trimmed, in UTF-8;
  // empty for no row.
  std::string name_of(std::string_view catalog, std::string_view field, uint32_t found, size_t width) const {
    if (found == xbase::RelationLookup::kNone) return {};
    const dbf::Table& table = session_.areas.area(catalog).table();
    // Cut first and converted afterwards, so the cut cannot fall inside a multi-byte UTF-8
    // character.
    const std::string_view text = table.row(found).text(table.field(field)).substr(0, width);
    return dbf::to_utf8(dbf::trim(text), table.codepage());
  }

  Session& session_;
  const StaffCode code_;
  const xbase::RelationLookup professions_;  // a profession code's row of profesio
  const xbase::RelationLookup staff_;        // a staff code's row of mstrpers
};

class StaffProductivityReport final : public GeneralReportRun {
 public:
  using GeneralReportRun::GeneralReportRun;

  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  void open_catalogs();
};

// The order matters: the catalogs must be open and related before the selection, row source and
// counter are built on them, and the work table must be filled before the catalogs close.
void StaffProductivityReport::p_ReportesX(int cpresenta) {
  context_.ctitulo1 = "NUMERO DE ATENDIDOS Y ATENCIONES";
  context_.ctitulo2 = "SEGÚN PERSONAL DE SALUD (RESPONSABLE DE LA ATENCION)";
  context_.cpresenta = cpresenta;

  xbase::WorkAreas& areas = session_.areas;
  SetFilterX(session_);
  open_catalogs();
  context_.lcampos.clear();
  for (const Column& c : kColumns) context_.lcampos.push_back({std::string(c.field), std::string(c.caption), c.width});
  std::vector<std::string> counters;
  // These names are also the rule targets that StaffCounter matches.
  for (size_t c = 0; c < kCounters; ++c) counters.push_back(std::string(kColumns[3 + c].field));
  WorkTable trabajo({"codigo", "descrip", "plaza", "nombre"}, counters);
  {
    // Only this report keeps FilterCad's sector term on every pass.
    const RecordSelection selection(session_, SectorTerms::ChosenOrAll);
    const StaffRows source(session_);
    const UnitRows rows(session_, cpresenta, selection, source);
    const StaffCounter counter(session_, selection);
    // The same code width goes to the pass, which stores the codes, and to fill(), which reads
    // them back.
    rows.fill(trabajo, counts_.of_pass(session_, selection, counter, {}, kCounters, counter.code_width(), kProgressOfDot),
              counter.code_width());
  }
  // The lookups and the selection ended with the block above, so nothing here still reads the
  // catalogs; trabajo holds its texts as strings of its own.
  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia", "profesio"}) areas.close(alias);
  areas.select(kLadataArea);
  SendExcel(session_, context_, trabajo, *this);
}

// Opens the three catalogs before relating them, since each relation needs its target area. The
// relations form a chain: ladata leads to mstrpers by staff code, and mstrpers leads on to
// profesio by profession.
void StaffProductivityReport::open_catalogs() {
  xbase::WorkAreas& areas = session_.areas;
  opendbf(session_, "tabetnia");
  opendbf(session_, "mstrpers");
  opendbf(session_, "profesio");
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("mstrpers"), relation_key(TermRow::Staff));
  ladata.relate(areas.area("tabetnia"), relation_key(TermRow::Ethnicity));
  areas.area("mstrpers").relate(areas.area("profesio"), "cod_prof");
  areas.select(kLadataArea);
}

void StaffProductivityReport::ExcelHead_Adicionales() { attended_service_activity_captions(*context_.xlsheet, 13); }

}  // namespace

std::string_view r_prof_rules() { return rule_tables::r_prof; }

void r_prof(Session& session, std::string_view creporte) { StaffProductivityReport(session, creporte).run(); }

}  // namespace vok::talvero
