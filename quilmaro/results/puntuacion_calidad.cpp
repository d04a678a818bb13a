/*
 * Rewrites the indicator table with two score columns, then copies the result two folders up. The
 * scoring runs in its own block, which holds the old table exclusively while a writer builds the
 * new one for the same path; the copy needs the committed table, so it comes after the block. The
 * session's default folder follows the work: the indicator folder first, the upper folder once the
 * copy is done.
 */
#include "quilmaro/results/puntuacion_calidad.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/named_copy.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

constexpr std::array<std::string_view, 6> kCalidad = {"Calidad11", "Calidad12", "Calidad13",
                                                      "Calidad14", "Calidad15", "Calidad16"};

bool scored_table(std::string_view nom_tabla) {
  for (const std::string_view name : kCalidad)
    if (dbf::equal_to_right_length(nom_tabla, name)) return true;
  return false;
}

// The folder two levels above `folder`, Windows form: "C:\a\b\c\" gives "C:\a\".
std::string two_up(std::string_view folder) {
  std::string out(folder);
  // For "C:\a\b\c\" the first turn drops the closing backslash and cuts at the last one left,
  // giving "C:\a\b"; the second gives "C:\a". With no backslash left the climb stops, so "C:\"
  // comes back as "C:\".
  for (int i = 0; i < 2; ++i) {
    if (!out.empty() && out.back() == '\\') out.pop_back();
    const size_t slash = out.rfind('\\');
    if (slash == std::string::npos) break;
    out.resize(slash);
  }
  return out + "\\";
}

}  // namespace

void PuntuacionCalidad(Session& session, std::string_view indicator_folder) {
  const std::string folder(indicator_folder);
  session.state.default_folder = folder;
  const std::filesystem::path path = host(session, folder + "resultados.dbf");
  if (!files::path_exists(path)) {
    session.ui.status("No existe el archivo resultados.dbf");
    return;
  }
  session.current_table = path.string();
  {
    const dbf::Table resultados = dbf::Table::open(path, dbf::Access::Exclusive);
    std::vector<dbf::FieldDef> defs = resultados.fields();
    // A second run finds the columns already there.
    for (const char* column : {"llenos", "errores"})
      if (!resultados.find_field(column)) defs.push_back(dbf::FieldDef::numeric(column, 1));
    xbase::TableWriter writer(path, defs,
                              {resultados.format(), resultados.codepage(), resultados.version_byte()});
    const xbase::NamedCopy copy(resultados, writer.table());
    const dbf::Field nom_tabla = resultados.field("nom_tabla"), registros = resultados.field("registros");
    const std::optional<dbf::Field> cod_2000 = resultados.find_field("cod_2000");
    const dbf::Field llenos = writer.table().field("llenos"), errores = writer.table().field("errores");
    // Goes by record number instead of scan, which passes over deleted rows: they are kept, with
    // their mark, so record numbers don't shift.
    for (uint32_t r = 0; r < resultados.record_count(); ++r) {
      const dbf::Row row = resultados.row(r);
      dbf::RecordBuffer& record = writer.blank_row();
      copy.copy(row, record);
      record.set_deleted(row.deleted());
      if (!row.deleted() && scored_table(row.text(nom_tabla)) && row.number(registros) > 0 &&
          (!cod_2000 || !dbf::is_blank(row.text(*cod_2000)))) {
        // Set after the copy, which would otherwise bring back the columns' values from an earlier
        // run.
        record.set_integer(llenos, 6);
        record.set_integer(errores, 1);
      }
      writer.append(record);
    }
    writer.commit();
  }
  const std::string base = two_up(folder);
  files::copy_file_atomically(path, host(session, base + "Tabla_base.dbf"));
  session.state.default_folder = base;
  session.current_table.clear();
}

}  // namespace vok::quilmaro
