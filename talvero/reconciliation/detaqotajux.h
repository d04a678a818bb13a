#pragma once
// The comparison's detail window "Detalle de vacunas aplicadas e insumos.", without its
// window: establishments found by part of their name in dbfmedesta, and one establishment's
// doses, consumption and converted consumption month by month, for every vaccine or one.
// It reads and never writes.

#include <string>
#include <vector>

#include "talvero/state/state.h"

namespace vok::talvero {

// A row of the establishment grid.
struct DetailEstablishment {
  std::string cod_2000, desc_estab, nomb_disa, ubigeo;  // ubigeo: the place names joined by "/"
};
// The establishments whose trimmed desc_estab holds `search` (trimmed, in upper case), one
// per code, name, DISA and place, in ascending order.
std::vector<DetailEstablishment> search_establishments(const State& state, const std::string& search);

// A row of the detail grid.
struct DetailRow {
  std::string periodo;  // "2019-03"
  std::string establishment, nomb_disa, ubigeo, des_vacu;  // ubigeo: the place names joined by " / "
  double cantqota = 0, cant_jux = 0, ren_jux = 0;
};
// The rows of the establishment `cod_2000` and, unless `vaccine` is "Seleccione..." or empty,
// of that vaccine, by year and month.
std::vector<DetailRow> establishment_detail(const State& state, const std::string& cod_2000, const std::string& vaccine);

}  // namespace vok::talvero
