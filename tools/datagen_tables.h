#pragma once
// The tables that the program ships in Datos\ besides the empty year templates: the rule
// table, the age groups, the report definitions and the disease rows, each made from its
// text source in data/.

#include <string>
#include <vector>

#include "platform/dbf/field.h"

namespace vok::datagen {

struct ShippedTable {
  std::string source;                // text source in data/, e.g. "bypass.txt"
  std::string file;                  // table file in Datos\, e.g. "ByPass.dbf"
  std::vector<dbf::FieldDef> fields;
  std::string index_file;            // single-key index file in Datos\; empty for none
  std::string index_key;             // its key expression
  bool closed_marker = false;        // first byte 0x04, as the register marks its closed tables
};

// ByPass (rules, bypass.idx on codigo), etareo (age groups, etareo.idx on eta_cod), reporte,
// grup_000 (grup_000.idx on repo_cod+grup_id), item_000, transm, equivale2013 and reglas, in that order.
const std::vector<ShippedTable>& shipped_tables();

// The reconciliation's starter master tables of Datos\QOTA_JUX\dbfmaestra\: medicamento,
// dbfqotaigualar, grupodiresa (no rows) and dbfmedesta (no rows), without index files.
const std::vector<ShippedTable>& qota_jux_masters();

// quilmaro's tables of Tablas Ubigeo_tiempo\: parafecha (the valid dates) and PARAEDAD (the
// valid ages of a person), without index files.
const std::vector<ShippedTable>& ubigeo_tiempo_tables();

// quilmaro's code tables of Tablas Diagnosticos_servicios\, each with the one field codigo C(6):
// Codigos_D, Codigos_DR, Observados, Codigos_DP, Codigos_DPR, Proced_NoMenor12anos,
// solo_mujeres and no_vok; validacion (the vaccine rule rows, closed marker); the code tables
// pf_codigos and SO_codigos of the family-planning and eye-health checks and their eight rule
// tables; Errores (the general checks) and relacion (the result tables) of the results
// window; without index files.
const std::vector<ShippedTable>& diagnosticos_servicios_tables();

}  // namespace vok::datagen
