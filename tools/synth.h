#pragma once
// Synthetic registers of any size, for benchmarks, manual runs and a first-run register.
// The same options and seed always give the same tables.
//
//   synth::RegisterOptions options{.year = 2019, .first_month = 1, .last_month = 12, .records = 100000};
//   synth::write_register("/tmp/vokdat", options);          // catalogs + voka/vok1 of each month
//   synth::write_year_care_table("/tmp/2019/vok_2019.dbf", options);  // vok_2019 directly
//
// The records mix forty establishments of three DISAs, ages in days, months and years,
// both sexes, conditions N, C and R, financers 1 to 11 and ethnicities. A patient's one to
// six slots hold CIE-10 diagnoses (several of them diseases under surveillance) typed D, P
// or R, CPT procedures and register activities mostly typed D: family visits 99344 with
// their visit number, home visits U153, referrals U328 and U329 and the lab values TC, RF
// and CR, and the attention counts of the staff report. About one patient's record in six is
// a vaccination: a vaccine of the schedule with its dose, group markers, risk groups with a
// comorbidity typed R, pregnant women. About 5% are activity sheets: APP
// sheets at the places that tabvar names (activity and participants in slot 1, its target in
// slot 2, at times further counted activities), AMS04 and AAA sheets. tabdiag classes the
// codes as the reports read them: "1" morbidity, "4" procedures, "7" activities, a few in
// "2", "3", "5" and "6". Monthly records also carry a few invalid ages and conditions; the
// year table holds only what the import would keep.

#include <cstdint>
#include <filesystem>
#include <string>

namespace vok::synth {

struct RegisterOptions {
  int year = 2019;
  int first_month = 1;  // REQUIRES: 1 <= first_month <= last_month <= 12
  int last_month = 12;
  uint64_t records = 0;  // in all, spread evenly over the months
  uint64_t seed = 1;
  std::string disa;    // the monthly records only of this DISA's establishments ("01"); empty: all
  int page_lines = 0;  // every monthly page of this many lines (the month's last maybe fewer); 0: 8 to 25
  // Patients' records drawn, per thousand, as oral-health visits: the oral-health results
  // report's procedures with their labs and markers; with them a share of group-activity
  // sheets of oral health ("APP140" to "APP166" with C0009 or C0010 and U0004) and of pages
  // of the school-health unit "302305". 0: none, and every other record as it was.
  uint32_t oral_health_per_mille = 0;
  // The year table only: a share of its pages at the programme reports' care units (302101,
  // 302305, 301902-301906) and of its records from the programme cases (therapies, family and
  // school activities, diagnoses of every chapter, capita codes). Off: the tables as ever.
  bool programmes = false;
  // The year table only: patients' records drawn, per thousand, from the vector-borne cases
  // (dengue, malaria, leishmaniasis, bartonellosis, Chagas, chikungunya, yellow fever with
  // their labs and companion activities), on a stream of their own. 0: none, the tables as ever.
  uint32_t vector_borne_per_mille = 0;
  // The year table only: records drawn, per thousand, from the life-stage and nutrition cases
  // (adolescents, young and older adults, nutritional assessments, iron, pregnancies, and
  // their activity sheets), on a stream of their own. 0: none, the tables as ever.
  uint32_t life_stage_per_mille = 0;
  // The year table only: patients' records drawn, per thousand, from the HIV cases (STI,
  // HIV and hepatitis codes with their labs, key-population markers, a spread of
  // ethnicities, mobile-brigade tests of batch "VHM"), on a stream of their own. 0: none.
  uint32_t hiv_per_mille = 0;
  // The year table only: records drawn, per thousand, from the health-promotion cases (activity
  // sheets of its prefixes and codes, counselling, persons counted once per session with a
  // spread of identity numbers), on a stream of their own. 0: none, the tables as ever.
  uint32_t health_promotion_per_mille = 0;
  // The year table only: patients' records drawn, per thousand, from the non-communicable
  // diseases, mental-health and disability cases (hypertension and diabetes with their level,
  // PC and VAL labs, U310 and complications, the F, X and Y codes, rehabilitation beside
  // condition codes, 99344 with its visit numbers, the APP sheets of these reports), some at
  // the care units 303805 and 302701, 300201, 303408, 303008, 303101 and 301001, on a stream
  // of their own. 0: none, the tables as ever.
  uint32_t ncd_per_mille = 0;
};

// The register a first start writes into an empty register folder, 5,000 records a month:
// the months of `year` from January to `month` (today's), which the import dialog and the
// period of a fresh installation (the whole year) show, and January to March 2019, which
// quilmaro's period lists offer. REQUIRES: 1 <= month <= 12.
void write_first_start_register(const std::filesystem::path& dir, int year, int month, uint64_t seed);

// Writes the register catalogs and, for every month of the range, voka<mm><yy>.dbf and
// vok1<mm><yy>.dbf (first byte 0x04) into `dir`, replacing earlier files.
void write_register(const std::filesystem::path& dir, const RegisterOptions& options);

// Writes a per-year care table (the fields of vok_<yyyy>) of options.records rows dated in
// the month range, at `path`. Rows are streamed in chunks; memory stays small at any size.
void write_year_care_table(const std::filesystem::path& path, const RegisterOptions& options);

}  // namespace vok::synth
