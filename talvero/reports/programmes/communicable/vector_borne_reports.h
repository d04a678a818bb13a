#pragma once
// The reports of the menu "Enf. Metaxénicas y Otras Transmisibles por Vectores", one module
// each (r_dengue_fto.cpp, ...), all of the shape of vector_borne_report.h. Each member's
// settings and layouts are given for the tests.

#include "talvero/reports/programmes/communicable/vector_borne_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_malaria_fto(Session& session);
void r_leishmaniasis_fto(Session& session);
void r_bartonelosis_fto(Session& session);
void r_dengue_fto(Session& session);
void r_chikungunya_fto(Session& session);
void r_fiebre_amarilla_fto(Session& session);
void r_chagas_fto(Session& session);

const VectorMember& r_malaria_fto_member();
const VectorMember& r_leishmaniasis_fto_member();
const VectorMember& r_bartonelosis_fto_member();
const VectorMember& r_dengue_fto_member();
const VectorMember& r_chikungunya_fto_member();
const VectorMember& r_fiebre_amarilla_fto_member();
const VectorMember& r_chagas_fto_member();

}  // namespace vok::talvero
