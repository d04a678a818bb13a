#pragma once
// The codes that live in the register's monthly tables and in the per-year tables:
// encoded age, record date, financer code, establishment key, page key, condition codes,
// diagnosis types and activity sheets. Pure functions on field values as stored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dbf/date.h"

namespace vok::reg {

// ---- Encoded age: one number for an age and its unit.

// Units of tip_edad.
inline constexpr std::string_view kAgeUnitDays = "D";
inline constexpr std::string_view kAgeUnitMonths = "M";
inline constexpr std::string_view kAgeUnitYears = "A";
inline constexpr int kMonthsAgeOffset = 50;
inline constexpr int kYearsAgeOffset = 100;
inline constexpr int kEmptyAge = 0;         // edad 0, whatever the unit
inline constexpr int kUnknownAgeUnit = -1;  // a unit other than D, M or A, blank included

// edad 0 gives 0; else by tip_edad (trailing blanks aside, case as stored): "D" edad,
// "M" edad + 50, "A" edad + 100, anything else -1.
int encoded_age(int edad, std::string_view tip_edad);
// True exactly for 1-29 (days), 51-61 (1-11 months) and 101-199 (1-99 years).
bool valid_encoded_age(int encoded);

// ---- Date of a monthly care record.

// The calendar date dia/mes/ano; the empty date when it is none (31 April, 29 February
// of a common year, month 13, day 0).
dbf::Date record_date(int dia, int mes, int ano);

// ---- Financer code.

inline constexpr size_t kFinancerCodeLength = 2;
// cod_fina of a monthly `fi`: blanks removed, "0" added on the left up to two characters
// ("1" and "1 " give "01", "11" stays, blank gives "00"). A longer text stays as trimmed.
std::string financer_code(std::string_view fi);

// ---- Establishment key (cod_2000, cod_estab).

inline constexpr size_t kEstablishmentKeyLength = 9;
// The registry number in decimal, zero-padded on the left to nine digits: 6208 gives
// "000006208". Throws std::out_of_range for a negative number or one of more than nine digits.
std::string establishment_key(int64_t registry_number);

// ---- Page key: joins a care record to its page record.

inline constexpr size_t kPageKeyLength = 21;
struct PageKey {
  std::array<char, kPageKeyLength> text{};
  std::string_view view() const { return {text.data(), text.size()}; }
  auto operator<=>(const PageKey&) const = default;
};
// cod_2000 (9, blank-padded or cut), ano (4), mes (2), nom_lote (3, blank-padded or cut),
// num_pag (3); numbers right-aligned and blank-padded (" 3" for March), filled with '*'
// when too wide for their place.
PageKey page_key(std::string_view cod_2000, int64_t ano, int64_t mes, std::string_view nom_lote, int64_t num_pag);

// ---- Condition codes of establec and servicio.

inline constexpr std::string_view kConditionNew = "N";
inline constexpr std::string_view kConditionContinuing = "C";
inline constexpr std::string_view kConditionReentry = "R";
// One of N, C and R (trailing blanks aside).
bool is_condition_code(std::string_view condition);
// N or R: the record counts as an attended person.
bool counts_as_attended(std::string_view condition);
// N, C or R: the record counts as an attention.
bool counts_as_attention(std::string_view condition);

// ---- Diagnosis types of diagnost1 to diagnost6.

inline constexpr std::string_view kDiagnosisDefinitive = "D";   // the type the diagnosis table keeps
inline constexpr std::string_view kDiagnosisPresumptive = "P";
inline constexpr std::string_view kDiagnosisRepeated = "R";     // where the risk-group codes are looked for

// ---- Activity sheets: a collective activity rather than a patient.

inline constexpr std::array<std::string_view, 3> kActivitySheetPrefixes = {"APP", "AMS", "AAA"};
// The first three characters of fichafam, in upper case, are one of the prefixes exactly.
bool is_activity_sheet(std::string_view fichafam);

}  // namespace vok::reg
