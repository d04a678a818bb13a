/*
 * Turns the session's settings into lists of RecordTerm values, and a single term into a condition
 * that can be run over a table's rows. The list builders touch no table: they pick a row, a field
 * and the values to compare, and leave out a setting that holds its all value. A field name meets
 * a real table only in term_condition, so a wrong name shows there and not while the lists are
 * built. The order in which terms are pushed is the order the caller receives.
 */
#include "talvero/framework/record_terms.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/dbf/compare.h"

namespace vok::talvero {
namespace {

using Test = RecordTerm::Test;

constexpr std::array<std::string_view, 3> kAdministrative = {"cod_disa", "cod_red", "cod_mic"};
constexpr std::array<std::string_view, 3> kGeographic = {"cod_dpto", "cod_prov", "cod_dist"};

// The all value is passed in because it differs by setting: "0" for the establishment type,
// kAllCode for the financer.
bool set(std::string_view value, std::string_view all) { return !dbf::equal_exact(value, all); }

// Leaves `test` at its default, TextEquals, so changing that default in RecordTerm would change
// every term built here.
RecordTerm text_equals(TermRow row, std::string_view field, std::string text) {
  RecordTerm term;
  term.row = row;
  term.field = std::string(field);
  term.text = std::move(text);
  return term;
}

// Both ends count, so a single value is asked for with low equal to high.
RecordTerm number_between(TermRow row, std::string_view field, double low, double high) {
  RecordTerm term;
  term.row = row;
  term.test = Test::NumberBetween;
  term.field = std::string(field);
  term.low = low;
  term.high = high;
  return term;
}

// The first `count` of `fields` of `row` equal the first `count` of `codes`.
void add_codes(std::vector<RecordTerm>& terms, TermRow row, const std::array<std::string_view, 3>& fields,
               const std::array<std::string, 3>& codes, int count) {
  // `count` must lie from 0 to 3, the size of both arrays; the callers get it by subtracting an
  // offset from a level they have already range-checked.
  for (int i = 0; i < count; ++i) terms.push_back(text_equals(row, fields[i], codes[i]));
}

// The chosen sector as a number; 0 for all, an empty or unreadable choice included.
int sector(const Settings& s) {
  // Trimmed first because from_chars does not skip leading blanks and would report an error on
  // them.
  const std::string_view text = dbf::trim(s._vmambitoeess);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "3" gives 3, while "3a" stops before the end and gives 0. A
  // negative number or one too large for int gives 0 as well.
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

}  // namespace

bool is_doctors_group(std::string_view cod_prof) {
  // Leading blanks stay, and the codes are compared as text, so "1" is not taken for "01".
  const std::string_view group = dbf::trim_right(cod_prof);
  return std::find(std::begin(kDoctorsGroups), std::end(kDoctorsGroups), group) != std::end(kDoctorsGroups);
}

std::string_view relation_key(TermRow row) {
  switch (row) {
    case TermRow::Record: return {};
    case TermRow::Establishment: return "cod_estab";
    case TermRow::Staff: return "plaza";
    case TermRow::Ethnicity: return "cod_etni";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new row kind is not handled.
  return {};
}

RecordTerm period_term(const Settings& s) {
  RecordTerm period;
  period.test = Test::DateBetween;
  period.field = "fecha";
  period.from = s._vmfechaini;
  period.to = s._vmfechafin;
  return period;
}

std::vector<RecordTerm> scope_terms(const State& state, ScopeTerms scope) {
  std::vector<RecordTerm> terms;
  // Each code stands at the index of its field in kAdministrative or kGeographic; add_codes pairs
  // them by position, so the orders must stay alike.
  const std::array<std::string, 3> administrative = {state._cdisa, state._cred, state._cmred};
  const std::array<std::string, 3> geographic = {state._cdpto, state._cprov, state._cdist};
  const int level = state.settings._vmnivel;
  // Each level adds one code to those of the level above: 2 tests cod_disa, 3 adds cod_red and 4
  // adds cod_mic.
  if (level >= 2 && level <= 4) {
    add_codes(terms, TermRow::Establishment, kAdministrative, administrative, level - 1);
  } else if (level == 5) {
    // The record carries cod_estab itself, so this level needs no related row.
    terms.push_back(text_equals(TermRow::Record, "cod_estab", state._ccodestab));
  } else if (scope == ScopeTerms::All && level >= 6 && level <= 8) {
    // Level 6 gives one code, cod_dpto, and level 8 all three, read from the establishment's row.
    add_codes(terms, TermRow::Establishment, kGeographic, geographic, level - 5);
  } else if (scope == ScopeTerms::All && level >= 9 && level <= 11) {
    // The same codes and field names as levels 6 to 8, but read from the record itself: level 9
    // gives one code, level 11 three.
    add_codes(terms, TermRow::Record, kGeographic, geographic, level - 8);
  }
  return terms;
}

ActiveFilters active_filters(const Settings& s) {
  return {.type = set(s._vmtipoestablecimiento, "0"),
          .care_unit = set(s._vmservicio, kAllServicio),
          .group = set(s._vmgrupoprofesional, kAllCode),
          .staff = set(s._vmpersonal, kAllPersonal),
          .doctors = s._vmgrupomedicos,
          .financer = set(s._vmfinanciador, kAllCode),
          .ethnic_group = set(s._vmgrupoetnico, kAllCode),
          .ethnicity = set(s._vmetnia, kAllCode)};
}

std::vector<RecordTerm> filter_terms(const Settings& s, SectorTerms with_sector) {
  const ActiveFilters active = active_filters(s);
  std::vector<RecordTerm> terms;
  if (active.type) terms.push_back(text_equals(TermRow::Establishment, "cod_testb", s._vmtipoestablecimiento));
  if (active.care_unit) terms.push_back(text_equals(TermRow::Record, "cod_servsa", s._vmservicio));
  if (active.group) terms.push_back(text_equals(TermRow::Staff, "cod_prof", s._vmgrupoprofesional));
  if (active.staff) terms.push_back(text_equals(TermRow::Record, "plaza", s._vmpersonal));
  if (active.doctors) {
    // The text is left empty because the DoctorsGroup test compares against kDoctorsGroups and
    // does not read it.
    RecordTerm doctors = text_equals(TermRow::Staff, "cod_prof", "");
    doctors.test = Test::DoctorsGroup;
    terms.push_back(doctors);
  }
  if (active.financer) terms.push_back(text_equals(TermRow::Record, "cod_fina", s._vmfinanciador));
  if (active.ethnic_group) terms.push_back(text_equals(TermRow::Ethnicity, "codgen", s._vmgrupoetnico));
  if (active.ethnicity) terms.push_back(text_equals(TermRow::Record, "cod_etni", s._vmetnia));
  if (with_sector == SectorTerms::None) return terms;
  const int chosen = sector(s);
  if (chosen > 0) {
    // A chosen sector 3 becomes the range from 3 to 3.
    terms.push_back(number_between(TermRow::Establishment, "ambito", chosen, chosen));
  } else if (with_sector == SectorTerms::ChosenOrAll) {
    // With no sector chosen the range 1 to 9 still restricts: an establishment with a blank ambito
    // reads as 0 and is left out.
    terms.push_back(number_between(TermRow::Establishment, "ambito", 1, 9));
  }
  return terms;
}

xbase::Condition term_condition(const RecordTerm& term, const dbf::Table& table) {
  switch (term.test) {
    case Test::TextEquals: return xbase::field_equals(table, term.field, term.text);
    case Test::DateBetween: return xbase::date_between(table, term.field, term.from, term.to);
    case Test::NumberBetween: return xbase::number_between(table, term.field, term.low, term.high);
    case Test::DoctorsGroup: {
      // Looked up once and captured by value, so no name is searched for on each row and the
      // condition does not depend on `term` staying alive.
      const dbf::Field f = table.field(term.field);
      return xbase::Condition([f](const dbf::Row& row) { return is_doctors_group(row.text(f)); });
    }
  }
  return {};
}

}  // namespace vok::talvero
