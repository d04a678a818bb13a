#pragma once
// Stage 4 of the check pipeline, `Nuevas_Funciones`: the 28 thematic result tables of the
// working record table, the general flags 093-098 of inactive lab values on it, then the
// vaccine, family-planning and eye-health checks.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Reads the working record table nombrevoka of rutacalidad, the code tables of
// rutadiagnosticos (Codigos_D, Codigos_DR, Observados, Codigos_DP, Codigos_DPR,
// Proced_NoMenor12anos, solo_mujeres, no_vok) and tabdiag, situacio and mstrpers of
// rutabase; writes each table of thematic_rules() into rutacalidad, in their order, and
// after Anemia sets t_error093-t_error098 and sw on the working rows whose labconf1-6
// situacio marks inactive. Then runs vaccine_check, family_planning_check and
// eye_health_check. Throws MissingFile naming the first table missing, before any is written.
void Nuevas_Funciones(Session& session);

// Nuevas_Funciones up to the vaccine check: its status text, the thematic tables and the
// flags 093-098, with the same reads, writes and failures.
void write_thematic_tables_and_flags(Session& session);

}  // namespace vok::quilmaro
