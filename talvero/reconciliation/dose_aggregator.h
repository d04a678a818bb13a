#pragma once
// The doses side of the comparison, built in: every table of dbfprocesar\qota\ (the dose
// extract's infovalidado) summed per year, month and establishment into the table
// dbfgenerado\ultimo\ultimo.dbf, one dose column fco<codvirtual> per vaccine group's code,
// each the sum of the Form B columns that qota_columnas gives the code for the row's year,
// with the establishment's district and names from the registry renaes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "talvero/reconciliation/consumption_summary.h"
#include "talvero/reconciliation/qota_columnas.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// A row of the registry renaes, texts trimmed.
struct RegistryRow {
  std::string ubigeo;  // cod_dpto + cod_prov + cod_dist
  std::string desc_estab, desc_dpto, desc_prov, desc_dist, desc_red, desc_mred, diris;
};

// renaes.dbf of Datos\ by establishment number (its first row of a number).
struct Registry {
  std::map<int64_t, RegistryRow> by_number;

  // None when the table is missing: a box names it. Throws dbf::TableError when it can't be
  // read or lacks a field.
  static std::optional<Registry> read(Session& session);
  const RegistryRow* find(int64_t number) const;
};

// A vaccine group: a gr_vacu of dbfqotaigualar that is some gp_vacuna of medicamento and reads
// as a number above 0, with the codvirtual of its rows (trimmed, each once, in table order).
struct DoseGroup {
  std::string gr_vacu;
  std::vector<std::string> codes;
};
// The groups in ascending order of their code text. Throws dbf::TableError when
// dbfqotaigualar can't be read.
std::vector<DoseGroup> dose_groups(const State& state, const MedicineMaster& master);
// The dose codes of every group, each once, in the order of the groups.
std::vector<std::string> dose_codes(const State& state, const MedicineMaster& master);

// One row of ultimo.
struct UltimoRow {
  int ano = 0, mes = 0;
  std::string cod_2000;  // nine digits, leading zeros
  RegistryRow names;     // blank when the registry lacks the establishment
  std::vector<double> doses;  // by dose code
};

// The rows of every table of dbfprocesar\qota\ in key order (year, month, establishment).
// None when a table lacks a field it reads (a box names the table and the field). Throws
// QotaColumnsError naming the code and the year that the mapping table has no row for.
std::optional<std::vector<UltimoRow>> aggregate_doses(Session& session, const QotaColumns& mapping,
                                                      const std::vector<std::string>& codes, const Registry& registry);

// Writes ultimo.dbf beside the old file and renamed over it; t_dosis from `t_dosis` (by row;
// empty: 0).
void write_ultimo(const State& state, const std::vector<std::string>& codes, const std::vector<UltimoRow>& rows,
                  const std::vector<double>& t_dosis = {});

}  // namespace vok::talvero
