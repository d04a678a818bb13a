#pragma once
// Iniciar_combo, which nothing in the program calls: the result tables of relacion whose row
// in the indicator table resultados.dbf holds the indicator 0.

#include <string>
#include <string_view>
#include <vector>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// One entry of the list relac: fields of relacion, as stored (CP1252), trimmed.
struct RelacEntry {
  std::string nom_tabla, desc_tabla, variable;
  bool operator==(const RelacEntry&) const = default;
};

// The distinct entries of `diagnosticos_folder`'s relacion.dbf, in its record order, for which
// `indicator_folder`'s resultados.dbf holds a row with indicador 0 and a matching nom_tabla
// (both trimmed, compared as far as the shorter reaches). Without resultados.dbf the list is
// empty and a status text says so. Folders are Windows form. Throws MissingFile without
// relacion.dbf.
std::vector<RelacEntry> Iniciar_combo(Session& session, std::string_view diagnosticos_folder,
                                      std::string_view indicator_folder);

}  // namespace vok::quilmaro
