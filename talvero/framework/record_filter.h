#pragma once
// Record conditions built from the current scope, period and filter settings, to be set
// as the filter of the year table ladata. A condition is built from the settings in
// force when it is built; build it again after they change.

#include "platform/dbf/table.h"
#include "platform/xbase/condition.h"
#include "platform/xbase/work_area.h"
#include "talvero/shell/session.h"

namespace vok::talvero {

// The complete record condition of the current settings, for ladata.
// REQUIRES: ladata is open and related to establec, mstrpers and tabetnia as AbrirBD()
// relates it.
xbase::Condition FilterCad(Session& session);

// The period and scope terms of the current settings over the rows of `records`:
//   period    fecha from _vmfechaini to _vmfechafin, both included;
//   level 2   the establishment's cod_disa = _cdisa;
//   level 3   ... and cod_red = _cred;    level 4   ... and cod_mic = _cmred;
//   level 5   the record's cod_estab = _ccodestab;
//   level 6   the establishment's cod_dpto = _cdpto;
//   level 7   ... and cod_prov = _cprov;  level 8   ... and cod_dist = _cdist;
//   levels 9 to 11   the same three codes on the record's own (the patient's) residence.
// Only the term of _vmnivel applies; level 1 (and any level outside 2-11) has no scope
// term. Texts compare exactly, trailing blanks aside. The establishment terms read
// `establec`'s current row, so `records` must be related to it by cod_estab; a record
// without an establishment row fails them.
// Throws dbf::TableError when `records` lacks a field that a term tests (the diagnosis
// and rule-cell tables have no residence fields).
// REQUIRES: `establec` stays open with the same table while the condition is in use.
xbase::Condition period_and_scope(const State& state, const dbf::Table& records, xbase::WorkArea& establec);

}  // namespace vok::talvero
