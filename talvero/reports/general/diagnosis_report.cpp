/*
 * Runs the reports that count diagnosis rows by age group, optionally split by sex. A pass opens
 * the catalogs, lets the derived report number its row codes, loads the age groups, counts ladata
 * into trabajo and hands that to SendExcel. DiagnosisCounter asks row_of() for the number of each
 * record, and the same number later indexes the codes and descriptions when rows are written.
 * ClassReport supplies that numbering from tabdiag, so its table of numbers must be complete
 * before counting starts.
 */
#include "talvero/reports/general/diagnosis_report.h"

#include <fmt/format.h>

#include <map>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero {
namespace {

// Counts a diagnosis row on its row code: the group's column of the T block, and of the M
// or F block by the row's sex.
class DiagnosisCounter {
 public:
  DiagnosisCounter(const DiagnosisReport& report, const dbf::Table& records, const RecordSelection& selection,
                   const std::vector<AgeGroup>& groups, bool by_sex)
      : report_(report),
        selection_(selection),
        groups_(groups),
        by_sex_(by_sex),
        edad_(records.field("edad")),
        sexo_(records.field("sexo")) {}

  void count(size_t worker, EstablishmentCounts& into, const PassRecord& record, VisitNotes&) const {
    const dbf::Row& row = record.row;
    const uint32_t number = report_.row_of(worker, row);
    if (number == DiagnosisReport::kNoRow || !selection_.validado(row, record.establishment)) return;
    // Reached before the age is tested, because reach() marks the code as counted. Below the group
    // test, a code whose records all lie outside the groups would lose its row instead of showing
    // zeros.
    int64_t* counts = into.reach(record.establishment, number, row.recno());
    const uint32_t group = group_of(groups_, row.integer(edad_));
    if (group == kNoGroup) return;
    ++counts[group];
    if (!by_sex_) return;
    const char sexo = row.raw(sexo_)[0];
    // With 5 groups, a man in group 2 adds to counters 2 and 7, a woman to 2 and 12. Any other
    // value of sexo adds to the T block alone, so M and F need not add up to T.
    if (sexo == 'M') ++counts[groups_.size() + group];
    if (sexo == 'F') ++counts[2 * groups_.size() + group];
  }

 private:
  const DiagnosisReport& report_;
  const RecordSelection& selection_;
  const std::vector<AgeGroup>& groups_;
  const bool by_sex_;
  const dbf::Field edad_, sexo_;
};

}  // namespace

std::string catalog_text(const dbf::Table& table, const dbf::Row& row, const dbf::Field& field, size_t length) {
  // Cuts before decoding, so the length is measured in stored bytes; an accented letter that grows
  // to two bytes in UTF-8 does not shorten the text.
  return dbf::to_utf8(dbf::trim(row.text(field).substr(0, length)), table.codepage());
}

DiagnosisReport::DiagnosisReport(Session& session, std::string_view creporte, RowTriplets triplets)
    : GeneralReportRun(session, creporte, "COD"), triplets_(triplets) {}

uint32_t DiagnosisReport::add_row(std::string_view code, std::string description) {
  // Both vectors grow together, since the returned number indexes the two of them.
  codes_.emplace_back(code);
  descriptions_.push_back(std::move(description));
  return static_cast<uint32_t>(codes_.size() - 1);
}

void DiagnosisReport::clear_rows() {
  codes_.clear();
  descriptions_.clear();
}

std::string_view DiagnosisReport::row_code(const EstablishmentCounts&, uint32_t number) const {
  // The view points into codes_, so it lasts only until the next add_row() or clear_rows().
  return codes_[number];
}

std::string DiagnosisReport::description(const EstablishmentCounts&, uint32_t number) const {
  return descriptions_[number];
}

void DiagnosisReport::p_ReportesX(int cpresenta) {
  const Titles* t = titles();
  // Leaves before anything is opened, so there is nothing to close on this path.
  if (t == nullptr) return;
  context_.ctitulo1 = std::string(t->titulo1);
  context_.ctitulo2 = std::string(t->titulo2);
  context_.cpresenta = cpresenta;

  xbase::WorkAreas& areas = session_.areas;
  open_pass_catalogs(session_);
  open_catalogs();
  // open_catalogs() may leave another area selected. load_age_groups() restores the selection it
  // finds, so ladata stays selected for the count.
  areas.select(kLadataArea);
  // Must precede fill_columns() and count(), which both take their number of columns from groups_.
  groups_ = load_age_groups(session_, AgeGroupCaption::Abbreviation);
  fill_columns(*t);

  std::vector<std::string> texts = {"codigo", "descrip"};
  if (triplets_ == RowTriplets::BySex) texts.push_back("sexo");
  std::vector<std::string> counters;
  // One counter for the total and one per group: 5 groups give col01 to col06.
  for (size_t c = 1; c <= groups_.size() + 1; ++c) counters.push_back(fmt::format("col{:02}", c));
  WorkTable trabajo(texts, counters);
  count(trabajo);

  // The rows in trabajo already hold their codes and descriptions, so the catalogs can close
  // before the sheet is written.
  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  close_catalogs();
  areas.select(kLadataArea);
  SendExcel(session_, context_, trabajo, *this);
}

void DiagnosisReport::fill_columns(const Titles& t) {
  context_.lcampos = {{"codigo", "Código", 7, true}, {"descrip", std::string(t.descrip_caption), 70}};
  if (triplets_ == RowTriplets::BySex) context_.lcampos.push_back({"sexo", "Sexo", 5, true});
  context_.lcampos.push_back({"col01", "TOTAL", 10});
  // Group 0 goes to col02, because col01 holds the total.
  for (size_t g = 0; g < groups_.size(); ++g)
    context_.lcampos.push_back({fmt::format("col{:02}", g + 2), groups_[g].description, 10});
}

void DiagnosisReport::count(WorkTable& trabajo) {
  const RecordSelection selection(session_);
  const UnitRows rows(session_, context_.cpresenta, selection, *this);
  const bool by_sex = triplets_ == RowTriplets::BySex;
  const DiagnosisCounter counter(*this, session_.areas.area(kLadataArea).table(), selection, groups_, by_sex);
  // The counters per row code must match the blocks DiagnosisCounter writes: 5 groups need 15 with
  // sex and 5 without.
  const size_t width = (by_sex ? 3 : 1) * groups_.size();
  rows.fill_ranked(trabajo, counts_.of_pass(session_, selection, counter, groups_, width, 0, kProgressOfDot),
                   triplets_);
}

uint32_t ClassReport::row_of(size_t, const dbf::Row& row) const {
  // Two steps: the record's code finds its tabdiag row, and by_tabdiag_row_ turns that into a row
  // number, which is kNoRow for a diagnosis of another class.
  const uint32_t found = tabdiag_->find(row);
  return found == xbase::RelationLookup::kNone ? kNoRow : by_tabdiag_row_[found];
}

void ClassReport::open_catalogs() {
  xbase::WorkAreas& areas = session_.areas;
  const RowCodes from = row_codes();
  opendbf(session_, "tabdiag");
  if (!from.catalog.empty()) opendbf(session_, from.catalog);
  xbase::WorkArea& tabdiag = areas.area("tabdiag");
  // Relates ladata's codigo to tabdiag, so ladata has to be open by now.
  tabdiag_.emplace(areas.area(kLadataArea).table(), "codigo", tabdiag);

  const dbf::Table& diagnoses = tabdiag.table();
  const dbf::Field clase_field = diagnoses.field("clase"), code_field = diagnoses.field(from.code_field);
  const dbf::Table* catalog = from.catalog.empty() ? &diagnoses : &areas.area(from.catalog).table();
  const dbf::Field description = catalog->field(from.description_field);
  std::optional<xbase::RelationLookup> described;
  if (!from.catalog.empty()) described.emplace(diagnoses, from.code_field, areas.area(from.catalog));

  // Codes that trim alike share a row, described as the first.
  clear_rows();
  std::map<std::string, uint32_t, std::less<>> numbers;
  // Every tabdiag row starts as uncounted; the loop numbers just those of the wanted class.
  by_tabdiag_row_.assign(diagnoses.record_count(), kNoRow);
  for (uint32_t r = 0; r < diagnoses.record_count(); ++r) {
    const dbf::Row row = diagnoses.row(r);
    if (dbf::trim(row.raw(clase_field)) != clase()) continue;
    const std::string_view code = dbf::trim(row.raw(code_field));
    // Numbers follow the order in which codes first appear in tabdiag. If rows 0, 4 and 7 of the
    // class hold "B", "A" and "B", they get numbers 0, 1 and 0.
    auto it = numbers.find(code);
    if (it == numbers.end()) {
      std::string text;
      if (!described) {
        text = catalog_text(diagnoses, row, description);
      } else if (const uint32_t c = described->find(row); c != xbase::RelationLookup::kNone) {
        // When the relation finds no catalog row, the text stays empty and the code still gets its
        // number.
        text = catalog_text(*catalog, catalog->row(c), description);
      }
      it = numbers.emplace(std::string(code), add_row(code, std::move(text))).first;
    }
    by_tabdiag_row_[r] = it->second;
  }
}

void ClassReport::close_catalogs() {
  // The relation goes first, since it was built on the table closed below.
  tabdiag_.reset();
  const RowCodes from = row_codes();
  session_.areas.close("tabdiag");
  if (!from.catalog.empty()) session_.areas.close(from.catalog);
}

}  // namespace vok::talvero
