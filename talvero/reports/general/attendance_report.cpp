/*
 * Produces an attendance report for the variant whose report code matches. p_ReportesX() puts the
 * titles into the run's context and pass() does the rest: it sets the filter, opens and relates
 * the tables, counts through AttendanceCounter, and has UnitRows fill the work table with the help
 * of AttendanceRowSource. It then adds the totals and hands the table to SendExcel() together with
 * the report itself, whose ExcelHead_Adicionales() writes the group headings. The relations must
 * be in place before the selection is built.
 */
#include "talvero/reports/general/attendance_report.h"

#include <fmt/format.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/reports/general/general_report.h"
#include "talvero/reports/general/general_rows.h"

namespace vok::talvero {
namespace {

// Counters of a row: attended male, female; attentions male, female.
constexpr size_t kCounts = 4;

// Counts one record of the pass, as the variant's rules say.
class AttendanceCounter {
 public:
  // The selection, rules and groups are kept by reference and must outlive the counter. Age groups
  // have no code field, so code_ stays empty and is not read.
  AttendanceCounter(const dbf::Table& records, const RecordSelection& selection, const CountRules& rules,
                    const std::vector<AgeGroup>& groups)
      : selection_(selection),
        rules_(rules),
        groups_(groups),
        screen_(records, rules.condition_field, rules.extramural),
        sexo_(records.field("sexo")),
        edad_(records.field("edad")),
        code_(rules.rows == RowKind::AgeGroup ? dbf::Field{} : records.field(rules.code)) {}

  // Adds a record to one row of its establishment, or leaves it out. It alters only `into` and
  // `notes`, not the counter itself.
  void count(size_t, EstablishmentCounts& into, const PassRecord& record, VisitNotes& notes) const {
    const dbf::Row& row = record.row;
    const char condition = screen_.takes(row);
    if (condition == 0 || !selection_.validado(row, record.establishment)) return;
    uint32_t number = 0;
    if (rules_.rows == RowKind::AgeGroup) {
      const int64_t edad = row.integer(edad_);
      number = group_of(groups_, edad);
      if (number == kNoGroup) {
        // Only records in scope show a text, but note_texts() is called for the others too; the
        // record itself is added to no counter.
        if (record.in_scope) notes.status(fmt::format("{:>10}", edad));
        into.note_texts();
        return;
      }
    } else {
      number = into.number_of(row.data() + code_.offset);
    }
    int64_t* counts = into.reach(record.establishment, number, row.recno());
    const bool male = row.raw(sexo_)[0] == 'M';
    // A man with condition N raises counts[0] and counts[2]; a woman with a condition other than N
    // or R raises only counts[3]. Extramural variants count attentions alone.
    if (!rules_.extramural && (condition == 'N' || condition == 'R')) ++counts[male ? 0 : 1];
    ++counts[male ? 2 : 3];
  }

 private:
  const RecordSelection& selection_;
  const CountRules& rules_;
  const std::vector<AgeGroup>& groups_;
  const AttendanceScreen screen_;
  const dbf::Field sexo_, edad_;
  const dbf::Field code_;  // care units, financers: the row code
};

// The rows of a variant: the age groups, or the stored codes described by the catalog
// row that ladata's relation finds for them.
class AttendanceRowSource final : public RowSource {
 public:
  // The catalog must already be open, which pass() sees to before it builds the source.
  AttendanceRowSource(Session& session, const AttendanceVariant& v, const std::vector<AgeGroup>& groups)
      : session_(session), v_(v), groups_(groups) {
    if (!v.catalog.empty())
      catalog_.emplace(session.areas.area(kLadataArea).table(), v.rules.code, session.areas.area(v.catalog));
  }

  // Stored codes are returned trimmed, while the catalog lookup takes them untrimmed. The result
  // is a view, so groups and counts must outlive it.
  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override {
    return v_.rules.rows == RowKind::AgeGroup ? std::string_view(groups_[number].code)
                                              : dbf::trim(counts.stored_code(number));
  }
  // A code without a catalog row gets an empty description; a text found is converted from the
  // catalog's own code page. Variants with stored codes must name a catalog, since catalog_ is
  // filled only then.
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override {
    if (v_.rules.rows == RowKind::AgeGroup) return groups_[number].description;
    const uint32_t found = catalog_->find_key(counts.stored_code(number));
    if (found == xbase::RelationLookup::kNone) return {};
    const dbf::Table& table = session_.areas.area(v_.catalog).table();
    return dbf::to_utf8(dbf::trim(table.row(found).text(table.field(v_.description))), table.codepage());
  }
  // Leaves the total slots, 0 and 3, to pass(). Counts {3, 4, 5, 6} put 3 and 4 into slots 1 and
  // 2, and 5 and 6 into slots 4 and 5; an extramural variant puts just 5 and 6 into slots 1 and 2.
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override {
    if (!v_.rules.extramural) {
      row.counters[1] = counts[0];
      row.counters[2] = counts[1];
    }
    const size_t attention_male = v_.rules.extramural ? 1 : 4;
    row.counters[attention_male] = counts[2];
    row.counters[attention_male + 1] = counts[3];
  }

 private:
  Session& session_;
  const AttendanceVariant& v_;
  const std::vector<AgeGroup>& groups_;
  std::optional<xbase::RelationLookup> catalog_;
};

class AttendanceReport final : public GeneralReportRun {
 public:
  // variant_ points into the caller's `variants`, which must outlive the report.
  AttendanceReport(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants)
      : GeneralReportRun(session, creporte), variant_(find_variant(variants, creporte)) {}

  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  void pass(const AttendanceVariant& variant);

  const AttendanceVariant* variant_;  // null when the menu passed no variant of the report
};

void AttendanceReport::p_ReportesX(int cpresenta) {
  if (variant_ == nullptr) return;
  // The context is completed first, because pass() reads cpresenta and gives the context to
  // SendExcel().
  context_.ctitulo1 = std::string(variant_->titulo1);
  context_.ctitulo2 = std::string(variant_->titulo2);
  context_.cpresenta = cpresenta;
  pass(*variant_);
}

// Each heading spans three columns, total, male and female, in the order pass() lists them after
// the description: B to D, then E to G.
void AttendanceReport::ExcelHead_Adicionales() {
  workbook::Sheet& sheet = *context_.xlsheet;
  if (variant_->rules.extramural) {  // a sheet is written only in a pass of a variant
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

  // put() writes by position in this list, so the order must stay; col01 and col04 are the totals.
  std::vector<std::string> counters = {"col01", "col02", "col03"};
  if (!v.rules.extramural) counters.insert(counters.end(), {"col04", "col05", "col06"});
  WorkTable trabajo({"codigo", "descrip"}, counters);
  context_.lcampos = {{"descrip", std::string(v.caption), 50}};
  if (v.rules.extramural) {
    context_.lcampos.insert(context_.lcampos.end(),
                            {{"col01", "TOTAL", 10}, {"col02", "MASCULINO", 10}, {"col03", "FEMENINO", 10}});
  } else {
    for (int measure = 0; measure < 2; ++measure) {
      // Gives 1 and 4, so the measures take col01 to col03 and col04 to col06.
      const int first = measure * 3 + 1;
      context_.lcampos.insert(context_.lcampos.end(), {{fmt::format("col{:02}", first), "TOTAL", 10},
                                                       {fmt::format("col{:02}", first + 1), "MASCULINO", 10},
                                                       {fmt::format("col{:02}", first + 2), "FEMENINO", 10}});
    }
  }
  // Must outlive the source and the counter, which hold references to it.
  const std::vector<AgeGroup> groups = v.rules.rows == RowKind::AgeGroup
                                           ? load_age_groups(session_, AgeGroupCaption::Description)
                                           : std::vector<AgeGroup>{};
  {
    // The block ends these objects before the catalogs are closed below; the source looks
    // descriptions up in them.
    const RecordSelection selection(session_);
    const AttendanceRowSource source(session_, v, groups);
    const UnitRows rows(session_, context_.cpresenta, selection, source);
    const AttendanceCounter counter(ladata.table(), selection, v.rules, groups);
    const size_t code_width = v.rules.rows == RowKind::AgeGroup ? 0 : ladata.table().field(v.rules.code).length;
    const std::string_view of = v.rules.extramural ? kProgressOfDot : kProgressOf;
    rows.fill(trabajo, counts_.of_pass(session_, selection, counter, groups, kCounts, code_width, of));
  }

  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  if (!v.catalog.empty()) areas.close(v.catalog);
  areas.select(kLadataArea);

  // Each total is the sum of its sexes.
  for (uint32_t i = 0; i < trabajo.size(); ++i) {
    std::vector<int64_t>& c = trabajo.row(i).counters;
    // With three counters only slot 0 is a total, with six also slot 3: {0, 5, 6} becomes {11, 5,
    // 6}.
    for (size_t total = 0; total + 2 < c.size(); total += 3) c[total] = c[total + 1] + c[total + 2];
  }
  SendExcel(session_, context_, trabajo, *this);
}

}  // namespace

// Matches the whole code; of duplicates the first wins. The pointer leads into `variants`, and is
// null when no code matches.
const AttendanceVariant* find_variant(std::span<const AttendanceVariant> variants, std::string_view creporte) {
  for (const AttendanceVariant& v : variants)
    if (v.creporte == creporte) return &v;
  return nullptr;
}

void run_attendance_report(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants) {
  AttendanceReport(session, creporte, variants).run();
}

}  // namespace vok::talvero
