#pragma once
// `Inicializa`: the saved settings come back at start, with their defaults, and the menu
// prompts and the main window are refreshed from them.

#include "talvero/filters/show_procedures.h"
#include "talvero/state/state.h"

namespace vok::talvero {

// The year of today's local date.
int current_year();

// REQUIRES: state._pathraiz is set. Sets form_lanzador to "F", restores talvero.mem of the
// program folder (restore_settings with `current_year`), puts the sector back to "0",
// gives _cnivelactual "A" when it is empty, and runs the show procedures in this order:
// sector, scope, care unit, period, age groups, staff, financer, ethnicity. The staff step
// runs the first that holds of: staff code set and not doctors only: p_Personal1; group set,
// staff at none, not doctors only: p_GrupoProfesional1; doctors only, group and staff at
// none: p_GrupoMedicos; else all three at none and p_GrupoProfesional2. The ethnicity step
// runs p_GrupoEtnico1 for a group alone, p_Etnia1 for an ethnicity alone, else both at "00"
// and p_GrupoEtnico2. Exceptions of the show procedures pass through.
void Inicializa(State& state, ShowProcedures& shows, int current_year);

// The part of Inicializa after the restore: the sector back to "0", _cnivelactual "A" when
// empty, and the show procedures in Inicializa's order over the settings as they are.
void show_settings(State& state, ShowProcedures& shows);

}  // namespace vok::talvero
