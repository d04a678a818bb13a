#pragma once
// The supply side of the comparison: every consumption table of dbfprocesar\jux\ summed per
// establishment code, supply type, year-month and medicine, each medicine code mapped to its
// master code of medicamento, and written whole as dbfgenerado\jux\dataresumen_jux.dbf.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "talvero/state/session.h"

namespace vok::talvero {

// A row of medicamento, texts trimmed.
struct Medicine {
  std::string gp_vacuna, cod_medica, gp_medicam, vac_descri;
  double factor = 0, rendimient = 0;
};

// medicamento in table order, with its first rows by trimmed gp_medicam and cod_medica.
struct MedicineMaster {
  std::vector<Medicine> rows;
  std::unordered_map<std::string, size_t> by_gp_medicam, by_cod_medica;

  // dbfmaestra\medicamento.dbf. Throws dbf::TableError when it can't be read or lacks a field.
  static MedicineMaster read(const State& state);
  // The master code a supply-system code maps to: the cod_medica of the first row whose
  // gp_medicam is the code, else of the first row whose cod_medica is; none when neither.
  std::optional<std::string> master_code(const std::string& codigo_med) const;
};

// One row of dataresumen_jux: the keys as the consumption table holds them (codigo_pre cut
// to the first five characters of its trimmed text), the summed outflow, the master code
// ("SINCODIGO" when it maps to none).
struct ConsumptionRow {
  std::string codigo_pre, tipsum, annomes, codigo_med;
  double ccantidad = 0;
  std::string cdofarqon;
};

// The rows of every table of dbfprocesar\jux\, table after table in the order of the folder
// listing, each table's in the order of their keys; shows " Abriendo Tabla Libre
// Inmunizaciones " + the path before each table, " Termino la carga en la Tabla Matriz con
// ---->" + its name without extension after it, and "Reeemplazando" for each row mapped.
// None when a table lacks a field it reads: a box names the table and the field. A missing or
// empty folder gives no rows.
std::optional<std::vector<ConsumptionRow>> summarize_consumption(Session& session, const MedicineMaster& master);

// Writes `rows` as dbfgenerado\jux\dataresumen_jux.dbf, beside the old file and renamed over it.
void write_consumption_summary(const State& state, const std::vector<ConsumptionRow>& rows);

}  // namespace vok::talvero
