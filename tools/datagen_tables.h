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
};

// ByPass (rules, bypass.idx on codigo), etareo (age groups, etareo.idx on eta_cod), reporte,
// grup_000 (grup_000.idx on repo_cod+grup_id), item_000, transm, equivale2013 and reglas, in that order.
const std::vector<ShippedTable>& shipped_tables();

// quilmaro's tables of Tablas Ubigeo_tiempo\: parafecha (the valid dates) and PARAEDAD (the
// valid ages of a person), without index files.
const std::vector<ShippedTable>& ubigeo_tiempo_tables();

// quilmaro's rule tables of Tablas Diagnosticos_servicios\ for the family-planning and
// eye-health checks: the code tables pf_codigos and SO_codigos and their eight rule tables.
const std::vector<ShippedTable>& rule_check_tables();

}  // namespace vok::datagen
