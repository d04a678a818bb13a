/*
 * Turns the counts of one pass, kept per establishment and row code, into the rows of trabajo.
 * fill() folds the establishments in scope into their units, gathering a total per unit and, in a
 * sorted map, a detail per unit and code; it then appends the totals, followed by the details.
 * row_code() and description() supply the texts of a detail, and put() lays the counters out as
 * the variant's sheet expects them. The object keeps references to the variant, selection and
 * groups, and fill() changes none of its own state.
 */
#include "talvero/reports/general/attendance_rows.h"

#include <map>
#include <optional>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

constexpr size_t kCodeWidth = 6;  // trabajo's codigo C(6)
constexpr std::string_view kTotalDescription = "TOTAL GENERAL ...";
// The key suffix of the detail row of records without a row code: after every real code,
// so that it never meets its unit's total row, whose suffix is blank.
constexpr std::string_view kBlankCodeSuffix = "\x7f\x7f\x7f\x7f\x7f\x7f";

}  // namespace

AttendanceRows::AttendanceRows(Session& session, const AttendanceVariant& v, int cpresenta,
                               const RecordSelection& selection, const std::vector<AgeGroup>& groups)
    : session_(session),
      v_(v),
      selection_(selection),
      groups_(groups),
      units_(selection, session.areas.area("establec").table(), cpresenta) {}

bool AttendanceRows::counts_establishment(uint32_t establishment) const {
  // Counts of a scope that reads the record hold only records of the scope.
  return !selection_.scope_by_establishment() || selection_.establishment_in_scope(establishment);
}

uint64_t AttendanceRows::visits(const EstablishmentCounts& counts) const {
  uint64_t visits = 0;
  for (uint32_t e = 0; e < counts.establishments(); ++e)
    if (counts_establishment(e)) visits += counts.in_period(e);
  return visits;
}

std::string_view AttendanceRows::row_code(const EstablishmentCounts& counts, uint32_t code) const {
  return v_.rules.rows == RowKind::AgeGroup ? std::string_view(groups_[code].code)
                                            : dbf::trim(counts.stored_code(code));
}

std::string AttendanceRows::description(const EstablishmentCounts& counts, uint32_t code,
                                        const xbase::RelationLookup* catalog) const {
  // Age groups must return here: fill() passes a null catalog when the variant names none.
  if (v_.rules.rows == RowKind::AgeGroup) return groups_[code].description;
  // The catalog row that ladata's relation finds for the stored code; none reads blank.
  const uint32_t found = catalog->find_key(counts.stored_code(code));
  if (found == xbase::RelationLookup::kNone) return {};
  const dbf::Table& table = session_.areas.area(v_.catalog).table();
  return dbf::to_utf8(dbf::trim(table.row(found).text(table.field(v_.description))), table.codepage());
}

void AttendanceRows::put(WorkTable::Row& row, const Counts& counts) const {
  // An ordinary variant fills counters 1 and 2 with n[0] and n[1], and 4 and 5 with n[2] and n[3].
  // An extramural one has no first pair, so n[2] and n[3] move to 1 and 2.
  if (!v_.rules.extramural) {
    row.counters[1] = counts.n[0];
    row.counters[2] = counts.n[1];
  }
  const size_t attention_male = v_.rules.extramural ? 1 : 4;
  row.counters[attention_male] = counts.n[2];
  row.counters[attention_male + 1] = counts.n[3];
}

void AttendanceRows::fill(WorkTable& trabajo, const EstablishmentCounts& counts) const {
  std::map<std::string, Detail> details;
  std::vector<Counts> totals(units_.size());
  std::string key;
  for (uint32_t e = 0; e < counts.establishments(); ++e) {
    if (!counts_establishment(e)) continue;
    const uint32_t unit = units_.of_establishment(e);
    const std::vector<Counts>& by_code = counts.by_code(e);
    for (uint32_t code = 0; code < by_code.size(); ++code) {
      const Counts& c = by_code[code];
      // The code has a slot here but counted no record; going on would create a row of zeros.
      if (c.first == UINT32_MAX) continue;
      const std::string_view text = row_code(counts, code);
      key = units_.prefix(unit);
      if (text.empty()) {
        key.append(kBlankCodeSuffix);
      } else {
        key.append(text);
        // Pads to a fixed width, so "12" becomes the prefix, "12" and four blanks. A code longer
        // than six characters would be cut, and would merge with others that begin alike.
        key.resize(units_.prefix(unit).size() + kCodeWidth, ' ');
      }
      Detail& detail = details.try_emplace(key, Detail{unit, code, {}}).first->second;
      // Must come before add(), which brings the new counts into detail.counts.first. If code 5
      // first counted at record 40 and code 9 at record 12, the detail ends up described as code
      // 9.
      if (c.first < detail.counts.first) detail.code = code;
      detail.counts.add(c);
      totals[unit].add(c);
    }
  }

  for (uint32_t unit = 0; unit < totals.size(); ++unit) {
    if (totals[unit].first == UINT32_MAX) continue;  // no record counted
    WorkTable::Row& row = units_.append_row(trabajo, units_.prefix(unit) + std::string(kCodeWidth, ' '), unit);
    row.texts[1] = std::string(kTotalDescription);
    put(row, totals[unit]);
  }
  // Built once for all the details; it stays empty for a variant without a catalog.
  std::optional<xbase::RelationLookup> catalog;
  if (!v_.catalog.empty())
    catalog.emplace(session_.areas.area(kLadataArea).table(), v_.rules.code, session_.areas.area(v_.catalog));
  for (const auto& [detail_key, detail] : details) {
    WorkTable::Row& row = units_.append_row(trabajo, detail_key, detail.unit);
    row.texts[0] = std::string(row_code(counts, detail.code));
    row.texts[1] = description(counts, detail.code, catalog ? &*catalog : nullptr);
    put(row, detail.counts);
  }
}

}  // namespace vok::talvero
