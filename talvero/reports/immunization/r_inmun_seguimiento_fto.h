#pragma once
// The vaccination record verification listing: one row of the sheet "Seguimiento" of the
// template "Reporte_QOTA_Seguimiento" per care record of the period and scope that holds one
// of its 16 vaccine codes, from row 13: establishment, date, clinical history, age and its
// unit, sex, batch, sheet and line, then per slot its type, vaccine name (from the shipped
// tabvac, cut to 10) and lab value, filled only for a listed slot. The period may span two
// years; the year table of its start is read.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_inmun_seguimiento_fto(Session& session);

}  // namespace vok::talvero
