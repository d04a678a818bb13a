/*
 * Joins two tables in memory: a first scan collects the names that stand at indicador 0, a second
 * keeps the relacion entries that match one of them. The first table is closed before the second
 * is opened. Before each open, session.current_table is set to the table's path; it is cleared
 * only at the end, so after an exception it still names the table in hand.
 */
#include "quilmaro/results/iniciar_combo.h"

#include <algorithm>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {

std::vector<RelacEntry> Iniciar_combo(Session& session, std::string_view diagnosticos_folder,
                                      std::string_view indicator_folder) {
  const std::string diagnosticos(diagnosticos_folder), indicators(indicator_folder);
  // Checked first, so a missing relacion.dbf throws even when resultados.dbf is missing too.
  require_file(session, diagnosticos, "relacion.dbf");
  const std::filesystem::path resultados_path = host(session, indicators + "resultados.dbf");
  if (!files::path_exists(resultados_path)) {
    session.ui.status("No existe el archivo resultados.dbf");
    return {};
  }
  std::vector<std::string> at_zero;  // the trimmed names of resultados' rows with indicador 0
  {
    session.current_table = resultados_path.string();
    const dbf::Table resultados = dbf::Table::open(resultados_path, dbf::Access::ReadOnly);
    const dbf::Field nom_tabla = resultados.field("nom_tabla"), indicador = resultados.field("indicador");
    resultados.scan([&](const dbf::Row& row) {
      if (row.number(indicador) == 0) at_zero.emplace_back(dbf::trim(row.text(nom_tabla)));
    });
  }
  session.current_table = host(session, diagnosticos + "relacion.dbf").string();
  const dbf::Table relacion = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  const dbf::Field nom_tabla = relacion.field("nom_tabla"), desc_tabla = relacion.field("desc_tabla"),
                   variable = relacion.field("variable");
  std::vector<RelacEntry> out;
  relacion.scan([&](const dbf::Row& row) {
    RelacEntry entry{std::string(dbf::trim(row.text(nom_tabla))), std::string(dbf::trim(row.text(desc_tabla))),
                     std::string(dbf::trim(row.text(variable)))};
    // Names of unequal length can match: "Calidad1" at zero also lists "Calidad11", and an empty
    // name lists every entry.
    const bool listed = std::any_of(at_zero.begin(), at_zero.end(), [&](const std::string& name) {
      return dbf::equal_to_shorter(entry.nom_tabla, name);
    });
    // Equality covers all three fields, so one nom_tabla with two different variables gives two
    // entries.
    if (listed && std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(std::move(entry));
  });
  session.current_table.clear();
  return out;
}

}  // namespace vok::quilmaro
