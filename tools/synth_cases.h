#pragma once
// Records keyed as the month's quality checks look for them: growth controls, iron, anaemia,
// prenatal and Pap codes, vaccines, family-planning methods and eye care, each at the ages,
// sexes, types and lab values where its rule draws the line, right and wrong. A few percent
// of the patients' records are drawn from these cases; the rest are ordinary visits.
//
// The codes the cases carry are catalogued like the others (class, state, lab count), and
// their letter lab values are listed in situacio but for a few that are meant to be missing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::synth {

// An age band: unit "D", "M" or "A" and the ages in it.
struct AgeBand {
  char unit;
  int low, high;
};

// A slot of a case: one of `codes`, typed by one letter of `types`, with one of `labs` (an
// empty view: a blank lab), each drawn uniformly; a letter or value given twice weighs twice.
struct CaseSlot {
  std::vector<std::string_view> codes;
  std::string_view types;
  std::vector<std::string_view> labs;
};

// Views point into static data.
struct CheckedCase {
  uint32_t weight;
  std::vector<AgeBand> ages;                 // one band drawn, then an age in it
  std::string_view sexes;                    // one letter drawn; empty: drawn as for any patient
  std::vector<CaseSlot> slots;               // slot 1 first
  std::vector<std::string_view> financers;   // fi; empty: drawn as for any patient
  std::vector<std::string_view> fichafams;   // empty: the patient's history number
  std::vector<std::string_view> conditions;  // establec then servicio; empty: drawn as for any patient
  std::vector<std::string_view> ethnicities;  // cod_etni; empty: drawn as for any patient
  std::vector<std::string_view> batches;      // nom_lote of the year table; empty: the page's lot
  // dni, one drawn: "N" an eight-digit number, "_" blank, any other text as it stands; empty:
  // drawn as for any patient.
  std::vector<std::string_view> dnis;
  std::vector<std::string_view> units;  // cod_servsa of the year table; empty: the page's unit
};

// Every case, parsed once.
const std::vector<CheckedCase>& checked_cases();
// The vaccination cases, parsed once: a share of the patients' records is drawn from them on a
// random stream of its own, so the other records stay as the seed draws them.
const std::vector<CheckedCase>& vaccine_cases();
// The programme reports' cases, drawn only into tables that ask for them (their codes are
// not all catalogued).
const std::vector<CheckedCase>& programme_cases();
// The vector-borne and the life-stage reports' cases, drawn only into tables that ask for
// them, each on a random stream of its own (their codes are not all catalogued either).
const std::vector<CheckedCase>& vector_borne_cases();
const std::vector<CheckedCase>& life_stage_cases();
// The HIV report's cases, likewise.
const std::vector<CheckedCase>& hiv_cases();
// The health-promotion report's cases: activity sheets of its prefixes and codes, counselling
// and the lines of persons it counts once per session, with a spread of identity numbers.
const std::vector<CheckedCase>& health_promotion_cases();
// The non-communicable diseases, mental-health and disability reports' cases, likewise, some
// at the care units those reports name.
const std::vector<CheckedCase>& ncd_cases();

// The tabdiag rows (diag|descrip|clase|cod_cat|lab) of the codes the cases carry that ordinary
// visits do not (the vaccination cases' among them), and the categori, grupo and capitulo rows of their categories.
const std::vector<std::string>& checked_case_code_rows();
const std::vector<std::string>& checked_case_category_rows();
const std::vector<std::string>& checked_case_group_rows();
const std::vector<std::string>& checked_case_chapter_rows();

// Whether situacio leaves out the letter lab value `lab` of a case, and the state ("A" or
// "I") it gives one it lists.
bool lab_left_out_of_situacio(std::string_view lab);
std::string_view lab_state(std::string_view lab);

}  // namespace vok::synth
