#pragma once
// The terms of the record filters as data: which row each term reads (the year record
// itself, or the row related to it in establec, mstrpers or tabetnia), which field, and
// what it tests. The conditions of record_filter.h and the compiled selection of
// record_selection.h are both built from these lists, so that both take the same records.
// The table of terms and their settings is in record_filter.h.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/date.h"
#include "platform/dbf/table.h"
#include "platform/xbase/condition.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The professional groups that count as doctors.
inline constexpr std::string_view kDoctorsGroups[] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13",
    "14", "15", "16", "17", "18", "19", "20", "21", "22", "43", "45", "51"};

// True when the stored cod_prof (trailing blanks aside) is a doctors' group.
bool is_doctors_group(std::string_view cod_prof);

// The row a term reads, and the relation from ladata that finds it.
enum class TermRow { Record, Establishment, Staff, Ethnicity };
// The key expression over ladata that relates it to that row's catalog (establec on
// cod_estab, mstrpers on plaza, tabetnia on cod_etni); empty for TermRow::Record.
std::string_view relation_key(TermRow row);

struct RecordTerm {
  enum class Test {
    TextEquals,     // the text field equals `text` exactly, trailing blanks aside
    DateBetween,    // the date field lies from `from` to `to`, both included
    NumberBetween,  // the numeric field lies from `low` to `high`, both included (blank reads 0)
    DoctorsGroup,   // the text field is a doctors' group (is_doctors_group)
  };
  TermRow row = TermRow::Record;
  Test test = Test::TextEquals;
  std::string field;
  std::string text;
  dbf::Date from, to;
  double low = 0, high = 0;

  bool operator==(const RecordTerm&) const = default;
};

// Which filters of the main window are set: each setting holds other than its all value
// ("0", "000000", "00", eleven zeros, false).
struct ActiveFilters {
  bool type, care_unit, group, staff, doctors, financer, ethnic_group, ethnicity;
};
ActiveFilters active_filters(const Settings& settings);

enum class ScopeTerms { All, AdministrativeOnly };      // AdministrativeOnly: levels 2 to 5
enum class SectorTerms { Chosen, ChosenOrAll, None };  // which of the two sector terms apply

// The period: fecha from _vmfechaini to _vmfechafin.
RecordTerm period_term(const Settings& settings);
// The scope terms of _vmnivel (none for level 1 or a level outside 2-11, and with
// AdministrativeOnly none for levels 6 to 11).
std::vector<RecordTerm> scope_terms(const State& state, ScopeTerms scope);
// The filter terms in their order: type, care unit, group, staff, doctors only, financer,
// ethnic group, ethnicity, then the sector terms `sector` asks for.
std::vector<RecordTerm> filter_terms(const Settings& settings, SectorTerms sector);

// The term's test over rows of `table` (the table of the term's row), its field resolved
// now. Throws dbf::TableError when `table` has no such field.
xbase::Condition term_condition(const RecordTerm& term, const dbf::Table& table);

}  // namespace vok::talvero
