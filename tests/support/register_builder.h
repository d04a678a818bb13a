#pragma once
// The fixture builder: writes the register's monthly tables and catalogs, and per-year
// tables, into a folder the test gives, from descriptions written in the test itself.
//
//   fixtures::TempFolder dir;
//   fixtures::write_month(dir.path(), 2019, 3,
//       {rec("cod_2000=000006208 dia=15 fichafam=HC123 edad=25 tip_edad=A sexo=M "
//            "establec=N servicio=N fi=1 et=01", {"DZ001  1  ", "PA970"})},
//       {page("cod_2000=000006208 nom_lote=001 num_pag=1 plaza=12345678901 cod_servsa=301101")});
//   fixtures::write_catalog(dir.path(), "disa", {"01|LIMA NORTE", "02|CALLAO"});
//   fixtures::write_year_table(dir.path(), "vok", 2019, {rec("fecha=2019-03-15 edad=125", {"DJ069"})});
//
// A record is one line of field=value pairs plus its slot texts (type(1) + code(6) +
// lab value(3), "DZ001  1  "); a catalog row is its values in field order joined by "|".
// The forms are described in line_format.h. Fields a line doesn't name take these defaults:
//
//   voka  ano, mes of the month written; num_reg the line's position (1, 2, ... 99, 1, ...);
//         cod_2000=000006208 nom_lote=001 num_pag=1 dia=1 fichafam=HC0001 cod_dpto=15
//         cod_prov=01 cod_dist=01 edad=30 tip_edad=A sexo=F establec=N servicio=N mt=M fi=1 et=80
//   vok1  ano, mes of the month written; cod_2000=000006208 nom_lote=001 num_pag=1
//         plaza=12345678901 cod_servsa=301101 mt=M
//   vok_  num_reg the line's position (1 to 99, then over); cod_estab=000006208 nom_lote=001 num_pag=1
//         plaza=12345678901 fecha=<year>-01-01 fichafam=HC0001 cod_dpto=15 cod_prov=01
//         cod_dist=01 sexo=F edad=130 establec=N servicio=N cod_fina=01 cod_etni=80
//         cod_servsa=301101 cod_turno=M
//   cod_  cod_estab=000006208 plaza=12345678901 fecha=<year>-01-01 sexo=F edad=130
//         diagnost=D cod_servsa=301101 cod_fina=01 cod_etni=80 cod_posi=1
//   for_  cod_estab=000006208 plaza=12345678901 fecha=<year>-01-01 sexo=F edad=130
//         cod_servsa=301101 cod_fina=01 cod_etni=80 repo_valor=1
//   catalogs: no defaults (values not given stay blank).
//
// Field lists and file names are those of register/tables.h; text is stored in CP1252.
// A mistake in a description throws std::invalid_argument naming the table and the line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "register/month_tables.h"
#include "platform/dbf/table.h"

namespace vok::fixtures {

// One described row: field=value pairs and, for tables with slots, up to six slot texts.
struct Line {
  std::string fields;
  std::vector<std::string> slots;
};
// A record line of a monthly record table or a per-year table.
Line rec(std::string_view fields, std::vector<std::string> slots = {});
// A page line of a monthly page table.
Line page(std::string_view fields);

// The register's two layouts of a monthly table, with the first byte it carries closed.
enum class MonthLayout {
  DBase,   // dBASE III layout, first byte 0x04
  FoxPro,  // FoxPro layout, first byte 0x31
};
// Create options for a monthly table of this layout (format, CP1252, marker byte).
dbf::CreateOptions month_table_options(MonthLayout layout);

using MonthFiles = reg::MonthFiles;  // <dir>/voka<mm><yy>.dbf and <dir>/vok1<mm><yy>.dbf
// Writes the month's record table and page table (both, even when a list is empty),
// replacing earlier ones.
MonthFiles write_month(const std::filesystem::path& dir, int year, int month, const std::vector<Line>& records,
                       const std::vector<Line>& pages, MonthLayout layout = MonthLayout::DBase);

// write_month() with the tables laid out in `record_fields` and `page_fields` in place of
// the register's (a field renamed, moved or resized): the lines fill the fields by name, so
// the defaults and slot texts need the fields they name.
MonthFiles write_month_laid_out(const std::filesystem::path& dir, int year, int month, const std::vector<Line>& records,
                                const std::vector<Line>& pages, const std::vector<dbf::FieldDef>& record_fields,
                                const std::vector<dbf::FieldDef>& page_fields, MonthLayout layout = MonthLayout::DBase);

// The register's record-table layout with the field `name` renamed `to`, or with the places
// of the fields `a` and `b` swapped: layouts a reader of the fields by their place refuses.
std::vector<dbf::FieldDef> voka_fields_renamed(std::string_view name, std::string_view to);
std::vector<dbf::FieldDef> voka_fields_swapped(std::string_view a, std::string_view b);

// Writes the register catalog `name` (one of reg::register_catalog_names()) as
// <dir>/<name>.dbf with one row per "|" row.
std::filesystem::path write_catalog(const std::filesystem::path& dir, const std::string& name,
                                    const std::vector<std::string>& rows);

// Writes a table of any layout from "|" rows (for local tables that no list here knows).
void write_table(const std::filesystem::path& path, const std::vector<dbf::FieldDef>& fields,
                 const std::vector<std::string>& rows);

// Writes the per-year table <dir>/<kind>_<yyyy>.dbf; kind is "vok", "cod" or "for".
// Only "vok" rows take slot texts.
std::filesystem::path write_year_table(const std::filesystem::path& dir, const std::string& kind, int year,
                                       const std::vector<Line>& rows);

// Writes the empty templates vok_xxxx.dbf, cod_xxxx.dbf and for_xxxx.dbf into `dir`.
void write_year_templates(const std::filesystem::path& dir);

}  // namespace vok::fixtures
