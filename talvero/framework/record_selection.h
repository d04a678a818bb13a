#pragma once
// The records that a pass of a general report counts, tested on their own bytes: the
// period and scope that SetFilterX sets on ladata and the terms of f_Validado, built from
// the same terms (record_terms.h), taking exactly the records that those conditions take.
//
// Where the conditions follow ladata's relations row by row, the selection finds each
// record's establishment, staff member and ethnicity through lookups of every catalog key
// (xbase::RelationLookup) and has tested every catalog row's terms once, when it was
// built; a record's own terms read its bytes with no std::function in between. Once
// built it changes no more, so several threads may test records with it at once.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/condition.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/record_terms.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class RecordSelection {
 public:
  // From the settings in force and the tables open now. `sector` chooses the sector term of
  // validado(): f_Validado's (Chosen), or FilterCad's (ChosenOrAll), so that in the period,
  // the scope and validado() a record passes FilterCad.
  // REQUIRES: as f_Validado: ladata open and establec, mstrpers and tabetnia open with
  // their orders (SetFilterX and the pass open them); they stay open with the same tables
  // and orders while the selection is in use. Throws what the conditions throw: a term on a
  // field that its table lacks gives dbf::TableError.
  // `scope` chooses the scope terms: every level's (All), or only those of levels 2 to 5
  // (AdministrativeOnly, as FilterCadResHab takes them).
  explicit RecordSelection(Session& session, SectorTerms sector = SectorTerms::Chosen,
                           ScopeTerms scope = ScopeTerms::All);

  RecordSelection(const RecordSelection&) = delete;
  RecordSelection& operator=(const RecordSelection&) = delete;

  // Establishments are numbered by their establec row; the number of the missing one
  // (a record whose cod_estab no establec row has) is establishment_count() - 1.
  uint32_t establishment_count() const { return establishments_.missing + 1; }
  // The establishment related to the record `row` (the establec row that ladata's
  // relation on cod_estab finds).
  uint32_t establishment(const dbf::Row& row) const { return establishments_.related(row); }
  // The same, for a thread that scans rows in order and keeps `last` from row to row.
  uint32_t establishment(const dbf::Row& row, xbase::RelationLookup::LastFound& last) const {
    const uint32_t found = establishments_.lookup->find(row, last);
    return found == xbase::RelationLookup::kNone ? establishments_.missing : found;
  }
  // The establec row of establishment `number`; the blank row for the missing one.
  // REQUIRES: number < establishment_count().
  dbf::Row establishment_row(uint32_t number) const;

  // The period term of SetFilterX: fecha from _vmfechaini to _vmfechafin.
  bool in_period(const dbf::Row& row) const { return holds(period_, row); }
  // Its scope term, for the record `row` whose establishment is `establishment`.
  bool in_scope(const dbf::Row& row, uint32_t establishment) const { return passes(scope_, row, establishment); }
  // True when the scope reads nothing of the record but its establishment (scope levels 1
  // to 4 and 6 to 8); in_scope() then depends on the establishment alone.
  bool scope_by_establishment() const { return scope_.record.empty(); }
  // In the scope: every record of establishment `number`. REQUIRES: scope_by_establishment().
  bool establishment_in_scope(uint32_t number) const {
    return scope_.establishment.empty() || scope_.establishment[number];
  }
  // SetFilterX's condition: the period and the scope.
  bool in_period_and_scope(const dbf::Row& row, uint32_t establishment) const {
    return in_period(row) && in_scope(row, establishment);
  }
  // True when the record passes f_Validado.
  bool validado(const dbf::Row& row, uint32_t establishment) const { return passes(validado_, row, establishment); }

 private:
  // One term on the record's own fields.
  struct RecordTest {
    RecordTerm::Test test;
    dbf::Field field;
    std::string text;          // TextEquals: trailing blanks removed
    dbf::Date from, to;        // DateBetween
    uint64_t from_text = 0, to_text = 0;  // the ends' eight characters, ordered as text
    bool as_text = false;      // DateBetween: both ends are dates, so the stored text orders as the date
    xbase::Condition other;    // NumberBetween, DoctorsGroup
  };
  // The terms of one condition.
  struct Terms {
    std::vector<RecordTest> record;
    // Per row of establec, mstrpers or tabetnia (the blank row last): the row passes the
    // condition's terms on that catalog. Empty when it has none there.
    std::vector<uint8_t> establishment, staff, ethnicity;
  };
  // A catalog related to the records.
  struct Catalog {
    std::optional<xbase::RelationLookup> lookup;
    uint32_t missing = 0;  // the number of the blank row: the catalog's row count
    // The catalog row the relation finds for `row`; `missing` when there is none.
    uint32_t related(const dbf::Row& row) const;
  };

  void compile(const std::vector<RecordTerm>& terms, Terms& into, Session& session);
  static RecordTest record_test(const RecordTerm& term, const dbf::Table& records);
  bool passes(const Terms& terms, const dbf::Row& row, uint32_t establishment) const;
  static bool holds(const RecordTest& test, const dbf::Row& row);

  const dbf::Table* establec_ = nullptr;
  dbf::RecordBuffer blank_establishment_;
  Catalog establishments_, staff_, ethnicities_;
  RecordTest period_;
  Terms scope_, validado_;
};

}  // namespace vok::talvero
