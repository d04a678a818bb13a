/*
 * Answers whether a record counts by doing the catalog work ahead of time. The constructor
 * compiles the period, scope and filter terms: those on the record become RecordTest entries,
 * those on a catalog are evaluated over its rows and kept as one flag per row. Testing a record
 * then takes comparisons on its own fields plus key lookups whose row numbers index the flags. A
 * key without a match uses the number just past the catalog's last row, whose flag comes from the
 * blank record.
 */
#include "talvero/framework/record_selection.h"

#include <bit>
#include <cstring>

#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {

namespace {

using Test = RecordTerm::Test;

// Eight characters as a number that orders as the text does.
uint64_t text_order(const char* text) {
  uint64_t v;
  std::memcpy(&v, text, 8);
  // The first character must be the most significant byte for numbers to order as text, so
  // little-endian machines swap: "20240131" then sorts below "20240201", decided at the sixth
  // character.
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

}  // namespace

uint32_t RecordSelection::Catalog::related(const dbf::Row& row) const {
  const uint32_t found = lookup->find(row);
  return found == xbase::RelationLookup::kNone ? missing : found;
}

RecordSelection::RecordSelection(Session& session, SectorTerms sector, ScopeTerms scope) {
  xbase::WorkAreas& areas = session.areas;
  xbase::WorkArea& establec = areas.area("establec");
  establec_ = &establec.table();
  blank_establishment_ = establec_->blank_record();
  // Built even when no term reads establec, because establishment() needs it for each record. It
  // must precede compile(), which sizes the flags by `missing` and sets up only lookups that do
  // not exist yet.
  establishments_.lookup.emplace(areas.area(kLadataArea).table(), relation_key(TermRow::Establishment), establec);
  establishments_.missing = establec_->record_count();
  const State& state = session.state;
  period_ = record_test(period_term(state.settings), areas.area(kLadataArea).table());
  compile(scope_terms(state, scope), scope_, session);
  compile(filter_terms(state.settings, sector), validado_, session);
}

dbf::Row RecordSelection::establishment_row(uint32_t number) const {
  // The missing number equals the row count, so establec itself has no such row to read.
  return number == establishments_.missing ? blank_establishment_.row() : establec_->row(number);
}

void RecordSelection::compile(const std::vector<RecordTerm>& terms, Terms& into, Session& session) {
  xbase::WorkAreas& areas = session.areas;
  const dbf::Table& records = areas.area(kLadataArea).table();
  for (const RecordTerm& term : terms) {
    if (term.row == TermRow::Record) {
      into.record.push_back(record_test(term, records));
      continue;
    }
    const std::string_view alias = term.row == TermRow::Establishment ? "establec"
                                   : term.row == TermRow::Staff       ? "mstrpers"
                                                                      : "tabetnia";
    xbase::WorkArea& area = areas.area(alias);
    Catalog& catalog = term.row == TermRow::Establishment ? establishments_
                       : term.row == TermRow::Staff       ? staff_
                                                          : ethnicities_;
    std::vector<uint8_t>& passing = term.row == TermRow::Establishment ? into.establishment
                                    : term.row == TermRow::Staff       ? into.staff
                                                                       : into.ethnicity;
    // Staff and ethnicity lookups are made on their first term, and scope and filter terms share
    // them.
    if (!catalog.lookup) {
      catalog.lookup.emplace(records, relation_key(term.row), area);
      catalog.missing = area.table().record_count();
    }
    const dbf::Table& table = area.table();
    const xbase::Condition condition = term_condition(term, table);
    // All flags start at 1 and each term can only clear them, so several terms on one catalog
    // combine as "and". A catalog of 300 rows gets 301 flags, the last, index 300, for the blank
    // row.
    if (passing.empty()) passing.assign(static_cast<size_t>(catalog.missing) + 1, 1);
    for (uint32_t recno = 0; recno < catalog.missing; ++recno)
      passing[recno] = passing[recno] && condition(table.row(recno));
    passing[catalog.missing] = passing[catalog.missing] && condition(table.blank_record().row());
  }
}

RecordSelection::RecordTest RecordSelection::record_test(const RecordTerm& term, const dbf::Table& records) {
  RecordTest test{.test = term.test, .field = records.field(term.field)};
  // Trimmed like the stored text in holds(), so padding never decides; leading blanks still count.
  if (term.test == Test::TextEquals) test.text = std::string(dbf::trim_right(term.text));
  if (term.test == Test::DateBetween) {
    test.from = term.from;
    test.to = term.to;
    // Between two dates, stored text orders as the dates do, and text outside them is no
    // date between them; only text inside needs reading as a date.
    test.as_text = test.field.length >= 8 && !term.from.empty() && !term.to.empty();
    if (test.as_text) {
      test.from_text = text_order(term.from.dtos().data());
      test.to_text = text_order(term.to.dtos().data());
    }
  }
  // These two kinds keep the general condition instead of a byte comparison of their own.
  if (term.test == Test::NumberBetween || term.test == Test::DoctorsGroup) test.other = term_condition(term, records);
  return test;
}

bool RecordSelection::holds(const RecordTest& test, const dbf::Row& row) {
  switch (test.test) {
    case Test::TextEquals:
      return dbf::trim_right(row.raw(test.field)) == test.text;
    case Test::DateBetween: {
      if (test.as_text) {
        const uint64_t stored = text_order(row.data() + test.field.offset);
        if (stored < test.from_text || stored > test.to_text) return false;
        // Text can sort between the ends without being a date: "2024021X" lies between "20240201"
        // and "20240331".
        return dbf::Date::is_date_text(row.raw(test.field));
      }
      const dbf::Date d = row.date(test.field);
      return test.from <= d && d <= test.to;
    }
    case Test::NumberBetween:
    case Test::DoctorsGroup:
      return test.other(row);
  }
  return false;
}

bool RecordSelection::passes(const Terms& terms, const dbf::Row& row, uint32_t establishment) const {
  for (const RecordTest& test : terms.record)
    if (!holds(test, row)) return false;
  // An empty vector means no term on that catalog, so it must be tested before indexing. For staff
  // and ethnicity it also guards related(), whose lookup exists only once a term has needed it.
  if (!terms.establishment.empty() && !terms.establishment[establishment]) return false;
  if (!terms.staff.empty() && !terms.staff[staff_.related(row)]) return false;
  if (!terms.ethnicity.empty() && !terms.ethnicity[ethnicities_.related(row)]) return false;
  return true;
}

}  // namespace vok::talvero
