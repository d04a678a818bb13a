#pragma once
// Layouts and names of the register's tables and of the per-year tables that the import
// writes and every report reads. Readers address fields by name; these lists fix the
// fields and their order for the tables this system creates, and for test fixtures.

#include <string>
#include <vector>

#include "platform/dbf/field.h"

namespace vok::reg {

// The register's monthly record table voka<mm><yy>: forty fields.
const std::vector<dbf::FieldDef>& voka_fields();
// The register's monthly page table vok1<mm><yy>.
const std::vector<dbf::FieldDef>& vok1_fields();

// Per-year tables vok_<yyyy>, cod_<yyyy>, for_<yyyy> (and their empty templates).
const std::vector<dbf::FieldDef>& vok_year_fields();
const std::vector<dbf::FieldDef>& cod_year_fields();
const std::vector<dbf::FieldDef>& for_year_fields();

// The register's catalogs as the catalog rebuild reads them (and quilmaro's checks).
// Names: "capitulo", "grupo", "categori", "tabdiag", "disa", "red", "microred", "renaes",
// "establec", "tablaups", "dpto", "prov", "dist", "tabdist", "financia", "tabetnia",
// "tabetnia_2018", "profesio", "mstrpers", "tabvar", "situacio", and the code catalogs "codienf",
// "cie" and "cpt" that only the source-month audit reads. Throws std::out_of_range otherwise.
const std::vector<dbf::FieldDef>& register_catalog_fields(const std::string& name);
const std::vector<std::string>& register_catalog_names();

// "voka0319.dbf" for March 2019: prefix, month with a leading zero, last two digits of the year.
std::string voka_file_name(int month, int year);
std::string vok1_file_name(int month, int year);
// "vok_2019.dbf"; kind is "vok", "cod" or "for".
std::string year_table_file_name(const std::string& kind, int year);
// "vok_xxxx.dbf": the empty template of a per-year table in Datos\.
std::string year_template_file_name(const std::string& kind);

}  // namespace vok::reg
