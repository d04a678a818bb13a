#pragma once
// The fixed world of the synthetic register: three DISAs with their Redes and Microredes,
// forty establishments with their staff, the care units, codes, lab values, financers and
// ethnicities that records are drawn from. The same in every run; only records vary by seed.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synth_random.h"

namespace vok::synth {

// A list of texts drawn by weight.
class Pool {
 public:
  struct Entry {
    std::string_view text;  // static text
    uint32_t weight;
  };
  explicit Pool(const std::vector<Entry>& entries);
  std::string_view draw(Random& random) const { return texts_[pick_.pick(random)]; }

 private:
  std::vector<std::string_view> texts_;
  WeightedPick pick_;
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
  const Place* place;              // where it stands (static data); most patients live there
  std::vector<std::string> staff;  // plaza codes of the staff who fill its sheets
};

struct World {
  std::vector<Place> places;
  std::vector<Establishment> establishments;
  Pool care_units;      // cod_servsa of a sheet
  Pool codes;           // CIE-10, CPT and register codes of a patient's slots
  Pool activity_codes;  // codes of an activity sheet's slots
  Pool labs;            // lab values, mostly blank
  Pool financers;       // fi as keyed, "1" to "11"
  Pool ethnicities;     // et

  static const World& get();
};

// Writes every register catalog (disa, red, microred, renaes, establec, tablaups, dpto,
// prov, dist, tabdist, financia, tabetnia, tabetnia_2018, profesio, mstrpers, tabvar,
// capitulo, grupo, categori, tabdiag) of the world into `dir`.
void write_register_catalogs(const std::filesystem::path& dir);

}  // namespace vok::synth
