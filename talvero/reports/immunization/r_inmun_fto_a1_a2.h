#pragma once
// The nominal vaccination register (Form A1-A2): one row per identity number among the
// vaccine records of the scope and period, with, in each date column, the date of the last
// record (in stored order) for which a Form B rule of that column adds 1; its era's
// template "201_Reporte_Inmunizaciones_FtoA1A2_<yyyy>" receives the rows from row 13 of
// its first sheet (residence and establishment, identity number, the three residence
// names, then col001 onwards) and the heading cells.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_fto_a1_a2(Session& session);

}  // namespace vok::talvero
