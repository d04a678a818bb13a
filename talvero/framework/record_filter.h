#pragma once
// Record conditions built from the current scope, period and filter settings, for the year
// table ladata, and the criteria line every report prints. A condition is built from the
// settings in force when it is built; build it again after they change.
//
// The terms, each applying only while its setting is not the all value:
//   period          fecha from _vmfechaini to _vmfechafin, both included
//   scope 2-4       the establishment's cod_disa [, cod_red [, cod_mic]] = _cdisa, _cred, _cmred
//   scope 5         the record's cod_estab = _ccodestab
//   scope 6-8       the establishment's cod_dpto [, cod_prov [, cod_dist]]
//   scope 9-11      the record's own (the patient's) cod_dpto [, cod_prov [, cod_dist]]
//   type            the establishment's cod_testb = _vmtipoestablecimiento
//   care unit       the record's cod_servsa = _vmservicio
//   group           the staff member's cod_prof = _vmgrupoprofesional
//   staff           the record's plaza = _vmpersonal
//   doctors only    the staff member's cod_prof is a doctors' group (kDoctorsGroups)
//   financer        the record's cod_fina = _vmfinanciador
//   ethnic group    the ethnicity's codgen = _vmgrupoetnico
//   ethnicity       the record's cod_etni = _vmetnia
//   sector chosen   the establishment's ambito = _vmambitoeess as a number above 0
//   sector all      the establishment's ambito from 1 to 9
// Texts compare exactly, trailing blanks aside. A record whose related row is missing reads
// that row's texts as blank and ambito as 0. A term on a field the table lacks (the
// diagnosis and rule-cell tables have no residence fields) throws dbf::TableError.

#include <string>
#include <string_view>

#include "platform/dbf/table.h"
#include "platform/xbase/condition.h"
#include "platform/xbase/work_area.h"
#include "talvero/framework/record_terms.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Every term: period, scope, type, care unit, group, staff, doctors, financer, ethnic
// group, ethnicity and the sector (chosen, or all).
// REQUIRES: ladata is open and related to establec, mstrpers and tabetnia as AbrirBD()
// relates it.
xbase::Condition FilterCad(Session& session);

// For the reports by usual residence: the period, the administrative scope (levels 2 to 5;
// any other level has no scope term) and the filters of FilterCad without the sector.
// REQUIRES: as FilterCad.
xbase::Condition FilterCadResHab(Session& session);

// Opens establec (opendbf), relates ladata to it by cod_estab, and sets on ladata the
// period and scope terms alone; ladata's cursor does not move.
// REQUIRES: ladata is open. Throws what opendbf throws.
void SetFilterX(Session& session);

// The terms that SetFilterX leaves out, in this order: type, care unit, group, staff,
// doctors only, financer, ethnic group, ethnicity, and the sector when one is chosen (the
// sector all is no term here). Build it once per pass and test each record of ladata with
// it; the test stops at the first term that fails.
// REQUIRES: ladata is related to establec, mstrpers and tabetnia.
xbase::Condition f_Validado(Session& session);

// The period and scope terms over the rows of `records` (the term of _vmnivel only; level
// 1, or any level outside 2-11, has none). The establishment terms read `establec`'s
// current row, so `records` must be related to it by cod_estab.
// REQUIRES: `establec` stays open with the same table while the condition is in use.
xbase::Condition period_and_scope(const State& state, const dbf::Table& records, xbase::WorkArea& establec);

// The criteria line, from what the main window shows (session.board) and the settings:
// " <type>; " when a type is chosen, "UPS <unit>; ", always "Edad <age set>; ",
// "Personal <staff>; ", "Financiador <financer>; ", "Etnia <ethnicity>; " for the filters
// set, without the last "; ", then the sector part (" /  Ambito : TODOS LOS EE.SS " for
// "0" or an empty choice, " /  Ambito : TEKAR " for "1", ...) and "; ". UTF-8.
std::string f_DescCriterio(const Session& session);

}  // namespace vok::talvero
