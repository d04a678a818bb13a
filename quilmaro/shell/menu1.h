#pragma once
// The logic of the menu bar menu1: which bars are disabled, "Salir"'s question and the
// refresh of the establishment tables. No Qt here.

#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kSalirQuestion = "¿Desea salir de la aplicación?";
inline constexpr std::string_view kRefreshDone = "Actualización Completada!!";

// "Actualizar Tablas de Establecimientos" is disabled while a refresh stands unused.
inline bool refresh_disabled(const State& state) { return state.bandindex; }
// "Resultados, Evaluación y Corrección" is disabled until "OK" has accepted a DISA.
inline bool results_disabled(const State& state) { return state.flagcobertura; }

// "Salir": true when the user answers Yes to kSalirQuestion (the program then ends).
bool salir_confirmed(Session& session);

// "Actualizar Tablas de Establecimientos": Final rebuilt, Final2 and backup copied from it,
// the register's Tabdiag.dbf copied into Tablas Diagnosticos_servicios\, kRefreshDone told,
// bandindex true, contPeriodo enabled (not the lists inside it) and ComboAnio given the
// focus. ComboDisa is not reloaded. Throws MissingFile, before anything is written, when a
// catalog, renaes.dbf or Tabdiag.dbf is missing, and RefusedTable when one does not read
// whole or lacks a field the program reads: the root's tables are then left as they were.
void refresh(Session& session);

}  // namespace vok::quilmaro
