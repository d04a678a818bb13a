#pragma once
// Period-and-scope filter on the table of work area 11, with the establishment catalog in
// work area 21.

#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr int kSetFilterDDataArea = 11;
inline constexpr int kSetFilterDEstablecArea = 21;

// Opens establec (with establec.idx) in work area 21, relates the table of work area 11
// to it by cod_estab, sets period_and_scope() of the current settings as that table's
// filter, puts it on its first row that passes and selects area 11.
// REQUIRES: area 11 holds a table with fecha and cod_estab (and the residence fields at
// levels 9 to 11); no other area uses the alias establec.
// Throws dbf::TableError as opendbf() does, std::logic_error when area 11 is closed.
void SetFilterD(Session& session);

}  // namespace vok::talvero
