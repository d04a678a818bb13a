#pragma once
// The scratch query over the care table of 2013: the records whose diagnosis slots repeat
// each other.

#include <cstdint>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Row numbers of the live care records of `care` listed for each slot k from 1 to 5, in
// that order and stored order within each k: those whose slots k to 6 all have a code
// and whose slot k equals a later slot in type, code and lab value together. A record
// stands once for every such k. Throws dbf::TableError when a slot field is missing.
std::vector<uint32_t> repeated_slot_rows(const dbf::Table& care);

// Lists those records of <_pathraiz>\2013\vok_2013.dbf in a read-only browse window, from
// a temporary table erased when the window closes. When the table is missing, shows "El
// Año 2013, no ha sido importado ni procesado", opens no window and sets
// session.ended_early. Throws dbf::TableError when the table can't be read.
void miscelaneas2(Session& session);

}  // namespace vok::talvero
