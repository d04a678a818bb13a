#pragma once
// The fixed world of the synthetic register: three DISAs with their Redes and Microredes,
// forty establishments with their staff, the care units, codes, lab values, financers and
// ethnicities that records are drawn from. The same in every run; only records vary by seed.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synth_cases.h"
#include "tools/synth_random.h"

namespace vok::synth {

// A list of values drawn by weight.
template <class T>
class Pool {
 public:
  struct Entry {
    T value;  // views point into static data
    uint32_t weight;
  };
  explicit Pool(const std::vector<Entry>& entries) : pick_(weights_of(entries)) {
    for (const Entry& e : entries) values_.push_back(e.value);
  }
  const T& draw(Random& random) const { return values_[pick_.pick(random)]; }

 private:
  static std::vector<uint32_t> weights_of(const std::vector<Entry>& entries) {
    std::vector<uint32_t> weights;
    for (const Entry& e : entries) weights.push_back(e.weight);
    return weights;
  }
  std::vector<T> values_;
  WeightedPick pick_;
};
using TextPool = Pool<std::string_view>;

// What a slot holding a code carries in its lab value.
enum class SlotLab : uint8_t {
  Any,    // a value of the general pool, mostly blank
  Visit,  // the visit number, mostly 1
  Count,  // a count, 1 to 20, that some reports add up
  Blank,
};

// A code of a patient's slot and how its slot is filled.
struct SlotCode {
  std::string_view code;
  bool morbidity;  // a CIE-10 diagnosis, typed D, P or R; other codes are nearly always D
  SlotLab lab;
};

// Codes keyed together on an activity sheet, in slot order; the second may be empty.
struct CodePair {
  std::string_view first;
  std::string_view second;
};

// A district of residence or location (ubigeo parts).
struct Place {
  const char* cod_dpto;
  const char* cod_prov;
  const char* cod_dist;
  const char* name;
};

struct Establishment {
  std::string key;                 // cod_2000: the registry number in nine digits
  std::string disa;                // cod_disa of its DISA
  const Place* place;              // where it stands (static data); most patients live there
  std::vector<std::string> staff;  // plaza codes of the staff who fill its sheets
};

// The cases drawn by their weights.
Pool<const CheckedCase*> case_pool(const std::vector<CheckedCase>& cases);

struct World {
  std::vector<Place> places;
  std::vector<Establishment> establishments;
  TextPool care_units;      // cod_servsa of a sheet
  Pool<SlotCode> codes;     // CIE-10, CPT and register codes of a patient's slots
  TextPool labs;            // lab values, mostly blank
  TextPool financers;       // fi as keyed, "1" to "11"
  TextPool ethnicities;     // et
  TextPool app_places;      // fichafam of a group-activity sheet: the places of tabvar, now and then another
  TextPool app_activities;  // slot 1 of a group-activity sheet: the kind of activity
  TextPool app_targets;     // slot 2: the strategy or life stage it was meant for; empty at times
  Pool<CodePair> app_tallies;  // slots after those: further activities with their own counts
  TextPool community_codes;    // slots of a community-activity sheet (AMS)
  TextPool animal_codes;       // slot of an animal-activity sheet (AAA)
  Pool<const CheckedCase*> checked_cases;  // the records the month's quality checks look for
  Pool<const CheckedCase*> vaccine_cases;  // the vaccinations the immunization reports count

  static const World& get();
};

// Writes every register catalog (disa, red, microred, renaes, establec, tablaups, dpto,
// prov, dist, tabdist, financia, tabetnia, tabetnia_2018, profesio, mstrpers, tabvar,
// capitulo, grupo, categori, tabdiag, situacio, codienf, cie, cpt) of the world into `dir`.
void write_register_catalogs(const std::filesystem::path& dir);

}  // namespace vok::synth
