#pragma once
// PuntuacionCalidad, which nothing in the program calls: the quality scores of the
// indicator table resultados.dbf marked, and the table copied to Tabla_base.dbf.

#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// In `indicator_folder` (Windows form, ending with a backslash): resultados.dbf gains the
// columns llenos and errores, N(1), where it lacks them, and its rows whose nom_tabla begins
// with "Calidad11" to "Calidad16", whose registros is above 0 and, where it has cod_2000,
// whose cod_2000 is not blank get llenos 6 and errores 1; the table is rewritten beside and
// renamed. Then it is copied over Tabla_base.dbf two folders up, which becomes the current
// folder. Without resultados.dbf nothing changes and a status text says so.
void PuntuacionCalidad(Session& session, std::string_view indicator_folder);

}  // namespace vok::quilmaro
