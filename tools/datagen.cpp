/*
 * Turns lists of table descriptions into dBASE files on disk. Each entry point creates its folders
 * first, then passes every entry of its list through write_shipped_table(), which writes the table
 * from its text source and adds the closed marker and index file where the entry asks for them. An
 * exception stops the run at that table, and the tables finished before it stay in place.
 */
#include "tools/datagen.h"

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "register/marker.h"
#include "register/tables.h"
#include "tools/datagen_source.h"
#include "tools/datagen_tables.h"

namespace vok::datagen {
namespace {

namespace fs = std::filesystem;

// Plain dBASE III without rows: a new year table is a copy of the file alone.
void write_year_templates(const fs::path& datos) {
  const struct {
    const char* kind;
    const std::vector<dbf::FieldDef>& fields;
  } templates[] = {{"vok", reg::vok_year_fields()}, {"cod", reg::cod_year_fields()}, {"for", reg::for_year_fields()}};
  for (const auto& t : templates) {
    // Created directly under its final name, since there are no source rows that could fail
    // halfway.
    dbf::Table::create(datos / reg::year_template_file_name(t.kind), t.fields, {.codepage = dbf::Codepage::CP1252});
  }
}

// The table must be complete under its final name before the other steps, because FCerrar() and
// the index build both work on the file on disk.
void write_shipped_table(const fs::path& data, const fs::path& datos, const ShippedTable& shipped) {
  write_table_from_source(data / shipped.source, datos / shipped.file, shipped.fields);
  if (shipped.closed_marker) reg::FCerrar(datos / shipped.file);
  if (shipped.index_file.empty()) return;
  const dbf::Table table = dbf::Table::open(datos / shipped.file, dbf::Access::ReadOnly);
  // The index is built from the stored rows, so it has to be rebuilt whenever the table is
  // rewritten.
  dbf::Index::build(table, shipped.index_key).save(datos / shipped.index_file);
}

}  // namespace

void build_program_folder(const fs::path& data, const fs::path& program) {
  const fs::path datos = program / "Datos";
  for (const char* folder : {"Datos", "Plantillas", "Temp"}) fs::create_directories(program / folder);
  write_year_templates(datos);
  for (const ShippedTable& shipped : shipped_tables()) write_shipped_table(data, datos, shipped);
  // Never in Datos\ itself: each run of the dose extract would move them over the copy there.
  const fs::path masters = datos / "QOTA_JUX" / "dbfmaestra";
  fs::create_directories(masters);
  for (const ShippedTable& shipped : qota_jux_masters()) write_shipped_table(data, masters, shipped);
}

void write_ubigeo_tiempo_tables(const fs::path& data, const fs::path& folder) {
  fs::create_directories(folder);
  for (const ShippedTable& shipped : ubigeo_tiempo_tables()) write_shipped_table(data, folder, shipped);
}

// One entry of this list, validacion, sets closed_marker and so goes through FCerrar(); none of
// them has an index file.
void write_diagnosticos_servicios_tables(const fs::path& data, const fs::path& folder) {
  fs::create_directories(folder);
  for (const ShippedTable& shipped : diagnosticos_servicios_tables()) write_shipped_table(data, folder, shipped);
}

}  // namespace vok::datagen
